// Desktop-entry link files for dragging remote items out.
#include "core/items/LinkFile.h"

#include "core/model/AtomicFile.h"
#include "core/model/RegularFile.h"
#include "core/model/ShelfItem.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace vireko::LinkFile {

namespace {

QString safeName(QString name)
{
    // Replaced one for one, so a title cannot add a folder level to the path write() builds.
    for (QChar& c : name) {
        if (c == u'/' || c == u':' || c == QChar(0)) c = u'-';
    }
    // A leading dot would make the file hidden.
    if (name.startsWith(u'.')) name[0] = u'_';
    return name;
}

}  // namespace

QString fileName(const QString& title, const QString& id)
{
    // Trims the title and turns runs of white space, line breaks included, into single spaces; a
    // blank title becomes empty and falls back to the id below.
    QString name = safeName(title.simplified());
    // Leave room for the extension in a file system's 255-byte names, cutting only between whole characters
    // as the reader sees them (never inside a UTF-8 sequence, a surrogate pair or before a combining mark).
    constexpr qsizetype maxBytes = 200;
    // Measured in UTF-8 bytes, not QChars. With the 8 bytes of ".desktop" a name cut here has at
    // most 208.
    if (name.toUtf8().size() > maxBytes) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
        qsizetype kept = 0;
        qsizetype bytes = 0;
        for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
            bytes += QStringView(name).mid(kept, next - kept).toUtf8().size();
            // `kept` still marks the last boundary that fitted: of 101 letters of two bytes each,
            // 100 stay (200 bytes). If even the first character is too long, nothing stays and the
            // id is used.
            if (bytes > maxBytes) break;
            kept = next;
        }
        name.truncate(kept);
    }
    if (name.isEmpty()) name = safeName(id);
    return name + u".desktop"_s;
}

QString escapeValue(const QString& value)
{
    QString out;
    // A raw line break in a title would end its line in the file, and the rest would be read as a
    // key of its own.
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                out += u"\\\\"_s;
                break;
            case '\n':
                out += u"\\n"_s;
                break;
            case '\t':
                out += u"\\t"_s;
                break;
            case '\r':
                out += u"\\r"_s;
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::optional<QByteArray> contents(const QString& title, const QUrl& url)
{
    // QUrl holds the scheme in lower case, so an address typed with "HTTPS" passes as well.
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty()) return std::nullopt;
    // The link needs some name to show, so an untitled item goes by its host.
    const QString name = title.isEmpty() ? url.host() : title;
    const QString text = u"[Desktop Entry]\nType=Link\nName="_s + escapeValue(name) + u"\nURL="_s +
                         escapeValue(QString::fromUtf8(url.toEncoded())) + u"\nIcon=text-html\n"_s;
    return text.toUtf8();
}

std::optional<QString> write(const QString& itemsDir, const QString& id, const QString& title,
                             const QUrl& url)
{
    const auto bytes = contents(title, url);
    if (!bytes || itemsDir.isEmpty()) return std::nullopt;
    QString folder = id;
    for (QChar& c : folder) {
        if (c == u'/' || c == u':' || c == QChar(0)) c = u'-';
    }
    // With the slashes gone, these are the names that would not give a folder of the item's own:
    // an empty one and "." mean "links" itself, and ".." its parent.
    if (folder.isEmpty() || folder == u"."_s || folder == u".."_s) return std::nullopt;
    const QString path = itemsDir + u"/links/"_s + folder + u'/' + fileName(title, id);
    if (readRegularFile(path) == *bytes) return path;
    if (!writeAtomically(path, *bytes, nullptr, 0644, Durability::cacheOnly)) return std::nullopt;
    return path;
}

}  // namespace vireko::LinkFile

namespace vireko {

bool isUsableFile(const QString& path)
{
    // QFileInfo follows symbolic links, so one whose target is gone counts as missing.
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && info.isReadable();
}

std::optional<QString> dragOutPath(const ShelfItem& item, const QString& itemsDir)
{
    // Each candidate is checked on disk at the time of the drag, so a file deleted since falls
    // through to the next.
    if (item.fileURL && item.fileURL->isLocalFile() && isUsableFile(item.fileURL->toLocalFile()))
        return item.fileURL->toLocalFile();
    if (item.sourcePath && isUsableFile(*item.sourcePath)) return *item.sourcePath;
    // The last resort writes to disk, and gives nothing when the address is not https or the write
    // fails.
    if (item.remoteURL) return LinkFile::write(itemsDir, item.id, item.title, *item.remoteURL);
    return std::nullopt;
}

}  // namespace vireko
