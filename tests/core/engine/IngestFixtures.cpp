#include "tests/core/engine/IngestFixtures.h"

#include "core/engine/ImageProbe.h"
#include "core/model/VirekoPaths.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <random>

using namespace Qt::StringLiterals;

namespace vireko {

char* toString(const Ingest::Outcome& outcome)
{
    static const char* const names[] = {"added", "merged", "updated", "rejected"};
    const QByteArray text = QByteArray(names[int(outcome.kind)]) + '(' + outcome.text.toUtf8() + ')';
    return qstrdup(text.constData());
}

char* toString(const Date& date)
{
    return qstrdup(QByteArray::number(date.seconds, 'f', 3).constData());
}

namespace test {

IngestRig::IngestRig()
{
    if (!dir.isValid()) qFatal("no temporary folder");
    store = std::make_unique<Store>(dir.filePath(u"support"_s), [this] { return now; });
    ingest = std::make_unique<Ingest>(*store, Ingest::defaultFilter(), 30, [this] { return now; });
}

void IngestRig::reopen(Date at, bool flush)
{
    if (flush) store->flush();
    const QStringList roots = ingest->folderRoots;
    const qint64 versions = ingest->versionsShown;
    ingest.reset();
    store.reset();
    now = at;
    store = std::make_unique<Store>(dir.filePath(u"support"_s), [this] { return now; });
    ingest = std::make_unique<Ingest>(*store, Ingest::defaultFilter(), 30, [this] { return now; });
    ingest->folderRoots = roots;
    ingest->versionsShown = versions;
}

QString IngestRig::folder(const QString& name) const
{
    const QString full = dir.filePath(u"files/"_s + name);
    QDir().mkpath(full);
    return VirekoPaths::canonicalPath(full);
}

QString IngestRig::path(const QString& name) const
{
    const QString full = dir.filePath(u"files/"_s + name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    return VirekoPaths::canonicalPath(QFileInfo(full).absolutePath()) + u'/' + QFileInfo(full).fileName();
}

QString IngestRig::write(const QString& name, const QByteArray& bytes) const
{
    const QString full = path(name);
    writeFile(full, bytes);
    return full;
}

const ShelfItem& IngestRig::item(const QString& id) const
{
    static const ShelfItem none;
    const auto it = store->items().constFind(id);
    if (it == store->items().constEnd()) {
        qWarning("no item %s", qPrintable(id));
        return none;
    }
    return *it;
}

bool IngestRig::hasThumbnail(const QString& id) const
{
    return QFileInfo::exists(store->thumbURL(id).toLocalFile());
}

QStringList IngestRig::copies() const
{
    return QDir(store->itemsDir()).entryList(QDir::Files, QDir::Name);
}

QByteArray jpegBytes(unsigned seed, qint64 width, qint64 height)
{
    std::mt19937 random(seed);
    ImageProbe::Image image{width, height, QByteArray(width * height * 4, char(255))};
    for (qsizetype i = 0; i < image.rgba.size(); ++i)
        if (i % 4 != 3) image.rgba[i] = char(random() & 0xff);
    QTemporaryDir scratch;
    const QString file = scratch.filePath(u"image.jpg"_s);
    if (!ImageProbe::writeJPEG(image, file)) qFatal("cannot write a JPEG");
    return readFile(file);
}

QByteArray documentBytes(const QString& ext, unsigned seed, const QString& title)
{
    const QByteArray filler = QByteArray(600, 'x') + QByteArray::number(seed);
    if (ext == u"svg"_s)
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><desc>" + filler +
               "</desc></svg>";
    if (ext == u"html"_s)
        return "<html><head><title>" + title.toUtf8() + "</title></head><body>" + filler + "</body></html>";
    return "%PDF-1.4\n%" + filler + "\n%%EOF\n";
}

namespace {

Candidate candidate(Source source, Candidate::Payload payload, Date createdAt,
                    std::optional<QString> sessionID)
{
    Candidate c;
    c.source = source;
    c.payload = std::move(payload);
    c.sessionID = std::move(sessionID);
    c.createdAt = createdAt;
    return c;
}

}  // namespace

Candidate fileCandidate(Source source, const QString& path, Date createdAt, std::optional<QString> sessionID)
{
    return candidate(source, Candidate::File{QUrl::fromLocalFile(path)}, createdAt, std::move(sessionID));
}

Candidate bytesCandidate(const QByteArray& bytes, const QString& ext, Date createdAt,
                         std::optional<QString> sessionID)
{
    return candidate(Source::transcript, Candidate::Bytes{bytes, ext}, createdAt, std::move(sessionID));
}

Candidate base64Candidate(const QByteArray& bytes, const QString& ext, Date createdAt,
                          std::optional<QString> captureID, std::optional<QString> sessionID)
{
    Candidate c = candidate(Source::transcript, Candidate::Base64{bytes.toBase64(), ext}, createdAt,
                            std::move(sessionID));
    c.captureID = std::move(captureID);
    return c;
}

Candidate artifactCandidate(ArtifactInfo info, Date createdAt, std::optional<QString> sessionID)
{
    return candidate(Source::transcript, std::move(info), createdAt, std::move(sessionID));
}

}  // namespace test
}  // namespace vireko
