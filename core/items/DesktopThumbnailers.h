// The desktop's registered thumbnail programs (the freedesktop ".thumbnailer" entries under
// $XDG_DATA_HOME and $XDG_DATA_DIRS), run for files the image decoder cannot read: videos, office files.
#pragma once

#include "core/engine/ImageProbe.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vireko {

struct ThumbnailerEntry {
    QString file;      // the .thumbnailer file it came from
    QString tryExec;   // empty when the entry names none
    QStringList exec;  // the command as words, field codes still in them
    QStringList mimeTypes;
};

class DesktopThumbnailers {
public:
    // Reads the entries of the folders in `dataDirs` (each with a "thumbnailers" folder); an earlier folder's
    // entry of the same file name hides a later one, as the desktop does.
    explicit DesktopThumbnailers(const QStringList& dataDirs = standardDataDirs(), int timeoutMs = 10'000);

    // $XDG_DATA_HOME, then $XDG_DATA_DIRS, with the desktop's defaults where they are unset.
    static QStringList standardDataDirs();
    // One entry's text; nothing when it has no usable Exec or MimeType.
    static std::optional<ThumbnailerEntry> parse(const QString& file, const QByteArray& text);
    // Splits an Exec value into words by the desktop-entry quoting rules; nothing when a quote is open.
    static std::optional<QStringList> splitExec(const QString& exec);
    // The words with %i, %u, %o, %s and %% put in, each within its own word, so a file name never becomes
    // more than one argument nor reaches a shell.
    static QStringList substitute(const QStringList& words, const QString& input, const QString& output,
                                  qint64 size);

    const QList<ThumbnailerEntry>& entries() const { return entries_; }
    // The entries that take the file's type (by content and name, its parent types included).
    QList<ThumbnailerEntry> entriesFor(const QString& path) const;

    // Runs the first matching entries in turn until one leaves a picture; the picture at most `size` on its
    // longer side. A program that runs longer than the time-out is killed and counts as a failure.
    std::optional<ImageProbe::Image> thumbnail(const QString& path, qint64 size) const;

private:
    QList<ThumbnailerEntry> entries_;
    int timeoutMs_;
};

}  // namespace vireko
