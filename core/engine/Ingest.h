// Turns what the engine finds into store changes: new items, merges, moves and refreshes, and keeps the
// session and prompt records in step with the transcripts.
#pragma once

#include "core/engine/ActivityTracker.h"
#include "core/engine/Candidate.h"
#include "core/engine/FileContent.h"
#include "core/engine/FilePrefetch.h"
#include "core/engine/ItemFilter.h"
#include "core/engine/TranscriptRecords.h"
#include "core/model/Date.h"
#include "core/store/Store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vireko {

namespace WatchedFolder {
// The watched root holding `path` (the longest, the first of equal length), as it stands in `roots`.
std::optional<QString> root(const QString& path, const QStringList& roots);
}  // namespace WatchedFolder

class Ingest {
public:
    struct Outcome {
        enum class Kind { added, merged, updated, rejected };
        Kind kind;
        QString text;  // the item's id, or the reason of a rejection

        static Outcome added(QString id) { return {Kind::added, std::move(id)}; }
        static Outcome merged(QString id) { return {Kind::merged, std::move(id)}; }
        static Outcome updated(QString id) { return {Kind::updated, std::move(id)}; }
        static Outcome rejected(QString reason) { return {Kind::rejected, std::move(reason)}; }
        bool operator==(const Outcome&) const = default;
        // The candidate could not be read or stored just now, which says nothing about the candidate
        // itself: whoever offered it offers it again later.
        bool isNotTaken() const;
        // Not taken for want of room on the store's disk.
        bool isDiskFull() const;
    };
    static const QString unreadableReason;
    static const QString copyFailedReason;
    static const QString diskFullReason;

    using Clock = std::function<Date()>;

    // Images whose capture matches a copy from another source within this many seconds are one item.
    static constexpr double captureMatchWindow = 120.0;
    // A known session is written again for activity alone only after this many seconds.
    static constexpr double sightingWriteInterval = 60.0;
    static constexpr int thumbnailPixels = 360;

    // Without a filter: no globs, no oldest date, the kinds shown by default, no extra extensions, and
    // files inside the session's project folder skipped.
    explicit Ingest(Store& store, ItemFilter filter = defaultFilter(), qint64 retentionDays = 30,
                    Clock now = &Date::now);
    static ItemFilter defaultFilter() { return ItemFilter({}, std::nullopt, shownByDefault(), {}, true); }

    Store& store;
    ActivityTracker activity;
    ItemFilter filter;
    QStringList folderRoots;
    qint64 retentionDays;
    qint64 versionsShown = 4;
    Clock now;
    // Where the thumbnail of a new image item goes: without it, it is written at once; the engine makes
    // them afterwards, off its queue, from the stored copy at `file`.
    std::function<void(const QString& id, const QString& file, Date createdAt)> deferThumbnail;

    // A file candidate may come with its file already read (`prepared`, taken over), else it is read here.
    Outcome ingest(const Candidate& candidate, std::optional<PreparedFile> prepared = std::nullopt);
    // Whether a file of this extension is a picture whose header gives its pixel size (an image but SVG).
    bool isRaster(const QString& extension) const;
    // Makes or refreshes the session of a watched folder and returns its id.
    QString folderSession(const QString& root, Date at);
    static Date cutoff(qint64 days, Date now) { return now + static_cast<double>(days) * -86400.0; }

    // Sightings, titles, prompts, then candidates; the candidates' outcomes in their order.
    QList<Outcome> apply(const TranscriptBatch& batch);
    void noteSession(const SessionSighting& sighting);
    void noteTitle(const SessionTitle& title, std::optional<Date> fileCreated);
    void backfillFirstPrompts();
    void regroupFolderItems();

    // Identities of items (content keys and their variants).
    QList<ShelfItem> contentMatches(const QString& key, Source source) const;
    QString contentItemID(const QString& key, const Candidate& candidate) const;
    QString captureItemID(const QString& key, const QString& captureID, const Candidate& candidate) const;

private:
    struct Data {
        QByteArray bytes;  // all of them, or only the head of a file too large to hold
        QString ext;
        std::optional<QString> sourcePath;
        FileContent* file = nullptr;  // where the bytes came from when they came from a file
        const std::optional<ImageProbe::Source>* image = nullptr;  // their image header, when read already
    };
    Outcome ingestData(const Data& data, const Candidate& candidate, const QString& sessionID,
                       const ItemFilter& filter);
    Outcome ingestArtifact(const ArtifactInfo& info, const Candidate& candidate, const QString& sessionID,
                           const ItemFilter& filter);
    std::optional<Outcome> preferReadPath(const Candidate& candidate, const QString& sessionID,
                                          const ItemFilter& filter);
    QString chooseSession(const Candidate& candidate, Date clock);
    void touchSession(const QString& id, const std::optional<QString>& slug, Date at);
    bool isBornSeen(Date at) const;
    void notePrompt(const Prompt& prompt);
};

// A batch's base64 images decoded, for a thread other than the ingesting one to do; text that does not
// decode stays as it is, for the ingest to turn down. Ingesting the batch gives what it gave before.
void decodeImages(TranscriptBatch& batch);

// The <title> of an HTML file, read from its first 16,384 bytes.
std::optional<QString> htmlTitle(const QString& path);

}  // namespace vireko
