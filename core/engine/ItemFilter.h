// Decides whether something the engine found may become a shelf item, and the one folder-containment rule.
#pragma once

#include "core/model/Date.h"
#include "core/model/Env.h"
#include "core/model/ShelfItemKind.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace vireko {

// What ingest tells the filter about one file, image or artifact.
struct FilterInput {
    std::optional<ShelfItemKind> kind;  // nothing when the extension names no kind
    QString fileExtension;
    qint64 byteCount = 0;
    std::optional<qint64> pixelWidth;  // nothing when the image has no readable size
    std::optional<qint64> pixelHeight;
    std::optional<QString> sourcePath;  // canonical path of the file, nothing for data without one
    std::optional<Source> source;
    std::optional<QString> projectFolder;  // canonical working folder of the session
    Date createdAt;
};

// Accept, or reject with a short English reason that is only logged.
class Verdict {
public:
    static Verdict accept() { return Verdict(std::nullopt); }
    static Verdict reject(const QString& reason) { return Verdict(reason); }

    bool isAccept() const { return !reason_.has_value(); }
    // The reason of a rejection; nothing for an acceptance.
    const std::optional<QString>& reason() const { return reason_; }

    bool operator==(const Verdict&) const = default;

private:
    explicit Verdict(std::optional<QString> reason) : reason_(std::move(reason)) {}
    std::optional<QString> reason_;
};

struct ItemFilter {
    qint64 minBytes = 512;
    qint64 minPixels = 32;
    QStringList ignoreGlobs;     // shell patterns matched against the whole path
    std::optional<Date> oldest;  // nothing made before it is taken; nothing means no limit
    KindSet kinds;
    QSet<QString> extraExtensions;  // passed to forExtension by ingest; the filter does not read them
    bool outsideProjectOnly = true;

    ItemFilter(QStringList ignoreGlobs, std::optional<Date> oldest, KindSet kinds,
               QSet<QString> extraExtensions, bool outsideProjectOnly);

    Verdict accepts(const FilterInput& input) const;

    // The patterns of VIREKO_IGNORE_GLOBS: comma-separated, each trimmed, empty ones dropped.
    static QStringList globs(const Env::Environment& env = Env::process());
    // True when the path is the folder or lies below it; a trailing "/" of the folder is ignored, and a
    // folder shorter than two characters (the root) contains nothing.
    static bool isInside(const QString& path, const QString& folder);
};

}  // namespace vireko
