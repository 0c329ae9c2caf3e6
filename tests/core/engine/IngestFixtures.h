// Shared pieces of the ingest tests: a store and ingest on a hand-moved clock, image bytes and candidates.
#pragma once

#include "core/engine/Ingest.h"
#include "core/store/Store.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace vireko {

// Let QCOMPARE print outcomes and dates.
char* toString(const Ingest::Outcome& outcome);
char* toString(const Date& date);

namespace test {

// The time at which every rig's store is first opened.
inline constexpr Date launch{700000000.0};

// A real store in a temporary folder (no autosave queue) and an ingest on it, both on one clock the test
// moves by hand. Files for candidates go into a folder of their own beside the store.
struct IngestRig {
    QTemporaryDir dir;
    Date now = launch;
    std::unique_ptr<Store> store;
    std::unique_ptr<Ingest> ingest;

    IngestRig();
    // Flushes the store and opens it again at `at`, as a later run would; a new ingest keeps the watched
    // roots and the number of versions shown.
    void reopen(Date at, bool flush = true);
    // A folder below the files folder, made, by its canonical path.
    QString folder(const QString& name) const;

    // The canonical path of `name` in the files folder (folders are made), and writing bytes there.
    QString path(const QString& name) const;
    QString write(const QString& name, const QByteArray& bytes) const;

    const ShelfItem& item(const QString& id) const;
    bool hasThumbnail(const QString& id) const;
    // The names of the files in the store's "items" folder, sorted.
    QStringList copies() const;
};

// A JPEG of noise, `seed` choosing the pixels: different seeds give different bytes.
QByteArray jpegBytes(unsigned seed, qint64 width = 48, qint64 height = 40);
// Text of at least 600 bytes in the form of the extension ("svg", "html" with a title, "pdf"); the seed
// changes the bytes.
QByteArray documentBytes(const QString& ext, unsigned seed, const QString& title = QStringLiteral("Page"));

Candidate fileCandidate(Source source, const QString& path, Date createdAt,
                        std::optional<QString> sessionID = QStringLiteral("s1"));
Candidate bytesCandidate(const QByteArray& bytes, const QString& ext, Date createdAt,
                         std::optional<QString> sessionID = QStringLiteral("s1"));
Candidate base64Candidate(const QByteArray& bytes, const QString& ext, Date createdAt,
                          std::optional<QString> captureID,
                          std::optional<QString> sessionID = QStringLiteral("s1"));
Candidate artifactCandidate(ArtifactInfo info, Date createdAt,
                            std::optional<QString> sessionID = QStringLiteral("s1"));

}  // namespace test
}  // namespace vireko
