/*
 * Takes candidates (files on disk, raw or base64 image bytes, artifacts) and decides for each
 * whether the store gains an item, changes one it has, or turns the candidate down. ingest() picks
 * a session and a dated filter, brings the payload to one common form and hands it to ingestData()
 * or ingestArtifact(), which filter it, work out its identity and write the result. Identity rests
 * on a content key, widened by path for watched folders and by capture ID for captures, so one
 * picture arriving twice can end as one item. apply() runs a transcript batch through the same
 * path after its sessions, titles and prompts, because candidates look up the session records
 * those leave in the store.
 */
#include "core/engine/Ingest.h"

#include "core/engine/FileSystem.h"
#include "core/engine/FolderIdentity.h"
#include "core/engine/ImageProbe.h"
#include "core/model/Hex.h"
#include "core/model/RegularFile.h"
#include "core/model/VirekoPaths.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// Unlike the three reasons below, this one does not count as "not taken", so a hidden item is a
// settled rejection and not something to offer again.
const QString hiddenReason = u"hidden from the shelf"_s;

}  // namespace

// isNotTaken() and isDiskFull() recognise these reasons by comparing text, so a rejection meant to
// be retried must use one of these constants and not a string of its own.
const QString Ingest::unreadableReason = u"unreadable"_s;
const QString Ingest::copyFailedReason = u"copy failed"_s;
const QString Ingest::diskFullReason = u"disk full"_s;

bool Ingest::Outcome::isNotTaken() const
{
    // The kind is tested first because for the other kinds `text` holds an item id.
    return kind == Kind::rejected && (text == unreadableReason || text == copyFailedReason || isDiskFull());
}

bool Ingest::Outcome::isDiskFull() const
{
    return kind == Kind::rejected && text == diskFullReason;
}

namespace WatchedFolder {

std::optional<QString> root(const QString& path, const QStringList& roots)
{
    // `form` gives the spelling of a root that is compared and measured, while the result is the
    // root as configured. With roots /a and /a/b, the path /a/b/c.png lies in both and /a/b wins
    // by length. The strict comparison keeps the earlier root when lengths are equal.
    const auto longest = [&](const auto& form) {
        std::optional<QString> best;
        qsizetype bestSize = 0;
        for (const QString& root : roots) {
            const QString folder = form(root);
            if (!ItemFilter::isInside(path, folder)) continue;
            if (!best || folder.size() > bestSize) {
                best = root;
                bestSize = folder.size();
            }
        }
        return best;
    };
    if (auto found = longest([](const QString& root) { return root; })) return found;
    // A root that did not exist when it was configured may lie behind a link; canonical paths below it
    // belong to it by its configured text.
    return longest([](const QString& root) { return VirekoPaths::canonicalPath(root); });
}

}  // namespace WatchedFolder

Ingest::Ingest(Store& store_, ItemFilter filter_, qint64 retentionDays_, Clock now_)
    : store(store_), filter(std::move(filter_)), retentionDays(retentionDays_), now(std::move(now_))
{
}

// ---- Sessions

QString Ingest::chooseSession(const Candidate& candidate, Date clock)
{
    // The first rule that applies wins: the candidate's own session, the session of the watched
    // folder holding the file, the active session, the most recent one, and last the unsorted
    // session. A folder file outside the current roots falls through to the activity rules.
    if (candidate.sessionID) return *candidate.sessionID;
    if (candidate.source == Source::folder) {
        if (const auto* file = std::get_if<Candidate::File>(&candidate.payload)) {
            const QString path = VirekoPaths::canonicalPath(file->url.toLocalFile());
            if (auto root = WatchedFolder::root(path, folderRoots))
                return folderSession(*root, candidate.createdAt);
        }
    }
    if (auto active = activity.activeSession(clock, 60.0)) return *active;
    if (auto recent = activity.mostRecent()) return *recent;
    return Session::unsortedID();
}

// Creates the session when the store does not know it, fills the slug only where none is set, and
// moves lastActive forward but never back, so an old candidate cannot make a session look older.
// The tracker is told as well, since chooseSession() asks it and not the store.
void Ingest::touchSession(const QString& id, const std::optional<QString>& slug, Date at)
{
    Session session = store.sessions().value(id, Session(id, slug, std::nullopt, std::nullopt, at, at));
    if (!session.slug) session.slug = slug;
    session.lastActive = std::max(session.lastActive, at);
    store.upsert(session);
    activity.touch(id, at);
}

// The id derives from the root's text, so the same spelling of a root leads back to the same
// session. Start and last activity widen to take in `at`, and the store is written only when that
// changes something, which keeps repeated calls for one folder cheap.
QString Ingest::folderSession(const QString& root, Date at)
{
    const QString id = Session::folderID(root);
    const auto stored = store.sessions().constFind(id);
    Session session = stored != store.sessions().constEnd()
                          ? *stored
                          : Session(id, std::nullopt, root, std::nullopt, at, at);
    session.startedAt = std::min(session.startedAt, at);
    session.lastActive = std::max(session.lastActive, at);
    if (stored == store.sessions().constEnd() || *stored != session) store.upsert(session);
    return id;
}

// Decides whether a new item starts as already seen. On a first run that holds for whatever dates
// from before this launch, later for whatever dates from before the previous run; a date exactly
// on the limit, or no known previous run, leaves the item unseen.
bool Ingest::isBornSeen(Date at) const
{
    if (store.isFirstRun()) return at < store.launchedAt();
    if (auto previous = store.previousRunAt()) return at < *previous;
    return false;
}

// ---- Identities

QList<ShelfItem> Ingest::contentMatches(const QString& key, Source source) const
{
    // Items known only from a watched folder are left out for other sources, so a transcript image
    // does not merge into a folder file that merely has the same bytes. The newest come first, and
    // equal dates keep the store's order.
    QList<ShelfItem> matches;
    for (const ShelfItem& item : store.itemsWithContent(key))
        if (source == Source::folder || !FolderIdentity::isFolderOnly(item)) matches.append(item);
    std::stable_sort(matches.begin(), matches.end(),
                     [](const ShelfItem& a, const ShelfItem& b) { return a.createdAt > b.createdAt; });
    return matches;
}

// Among items with the same content, the newest one that lacks this candidate's source is
// preferred, which pairs up two sources reporting one image; if they all have it, the newest is
// taken. With no match, the id is the key itself, unless a folder-only item holds that id; the
// suffix then keeps the two apart.
QString Ingest::contentItemID(const QString& key, const Candidate& candidate) const
{
    const QList<ShelfItem> matches = contentMatches(key, candidate.source);
    if (!matches.isEmpty()) {
        for (const ShelfItem& item : matches)
            if (!item.sourceKinds.contains(candidate.source)) return item.id;
        return matches.first().id;
    }
    const auto bare = store.items().constFind(key);
    if (bare != store.items().constEnd() && FolderIdentity::isFolderOnly(*bare)) return key + u"~claude"_s;
    return key;
}

QString Ingest::captureItemID(const QString& key, const QString& captureID, const Candidate& candidate) const
{
    // A capture's own id is the content key, a tilde and 16 characters of the hashed capture ID,
    // so two captures with identical pixels stay two items.
    const QString own = key + u'~' + Hex::sha256(captureID.toUtf8()).left(16);
    // An own id that is stored, hidden or deleted is returned before other matches are tried.
    // Otherwise a capture the user hid or deleted could slip back in by merging with another item
    // of the same content, as the caller checks hiding and deletion on the id it gets here.
    if (store.items().contains(own) || store.isHidden(own) ||
        store.isDeleted(own, std::nullopt, candidate.createdAt))
        return own;
    for (const ShelfItem& item : contentMatches(key, candidate.source)) {
        // Only a copy not yet tied to a capture or a transcript may be joined. The window is
        // strict in both directions: copies 90 seconds apart become one item, copies 120 seconds
        // apart do not.
        if (item.captureID || item.sourceKinds.contains(Source::transcript)) continue;
        if (std::abs(item.createdAt - candidate.createdAt) < captureMatchWindow) return item.id;
    }
    return own;
}

// ---- Candidates

Ingest::Outcome Ingest::ingest(const Candidate& original, std::optional<PreparedFile> prepared)
{
    Candidate candidate = original;
    // A folder file counts from its arrival where that is known, and this date then drives the age
    // limit, the session's times and the seen state.
    if (candidate.source == Source::folder && candidate.arrivedAt) candidate.createdAt = *candidate.arrivedAt;
    const Date clock = now();
    ItemFilter decision = filter;
    // The age limit is set on a copy of the filter and worked out anew for each candidate, so it
    // moves with the clock in a long-running process. With 30 days it lies 2,592,000 seconds
    // before now.
    decision.oldest = cutoff(retentionDays, clock);
    const QString sessionID = chooseSession(candidate, clock);

    if (const auto* file = std::get_if<Candidate::File>(&candidate.payload)) {
        const QString path = file->url.toLocalFile();
        std::optional<FileContent> opened;
        // `content` points into `prepared` or `opened`; both live until ingest() returns, which
        // covers the use of the pointer inside ingestData().
        FileContent* content = prepared ? &prepared->content : nullptr;
        if (!content) {
            opened = FileContent::open(path);
            if (!opened) return Outcome::rejected(unreadableReason);
            content = &*opened;
        }
        // The image pointer is set only when the header was already probed. It may then point to
        // an empty optional, which says "probed, no image" and spares a second probe; a null
        // pointer makes ingestData() probe the bytes itself.
        return ingestData({content->bytes(), fs::extension(path), VirekoPaths::canonicalPath(path), content,
                           prepared && prepared->probed ? &prepared->image : nullptr},
                          candidate, sessionID, decision);
    }
    if (const auto* inline_ = std::get_if<Candidate::Bytes>(&candidate.payload)) {
        if (auto outcome = preferReadPath(candidate, sessionID, decision)) return *outcome;
        return ingestData({inline_->data, inline_->fileExtension, std::nullopt}, candidate, sessionID,
                          decision);
    }
    if (const auto* encoded = std::get_if<Candidate::Base64>(&candidate.payload)) {
        if (auto outcome = preferReadPath(candidate, sessionID, decision)) return *outcome;
        // Valid text of any length above zero decodes to at least one byte.
        const QByteArray decoded = encoded->decoded();
        // Empty text is not turned down here: it goes on with zero bytes and is left to the
        // filter.
        if (decoded.isEmpty() && !encoded->text.isEmpty()) return Outcome::rejected(u"undecodable image"_s);
        return ingestData({decoded, encoded->fileExtension, std::nullopt}, candidate, sessionID, decision);
    }
    return ingestArtifact(std::get<ArtifactInfo>(candidate.payload), candidate, sessionID, decision);
}

bool Ingest::isRaster(const QString& extension) const
{
    // Reads the extra extensions from the member filter. The `decision` used elsewhere is a copy
    // with only the age limit changed, so both give an extension the same kind.
    const QString ext = extension.toLower();
    return forExtension(ext, filter.extraExtensions) == ShelfItemKind::image && ext != u"svg"_s;
}

// Tries the file the image was read from in place of the bytes in the transcript, which gives the
// item a source path and a file name as title. Nothing is returned when there is no path, its
// extension has no known kind or the file does not open, and the caller then uses its own bytes.
// Once the file opens, its outcome stands, even a rejection.
std::optional<Ingest::Outcome> Ingest::preferReadPath(const Candidate& candidate, const QString& sessionID,
                                                      const ItemFilter& decision)
{
    if (!candidate.readPath) return std::nullopt;
    const QString path = *candidate.readPath;
    if (!forExtension(fs::extension(path), decision.extraExtensions)) return std::nullopt;
    auto content = FileContent::open(path);
    if (!content) return std::nullopt;
    return ingestData({content->bytes(), fs::extension(path), VirekoPaths::canonicalPath(path), &*content},
                      candidate, sessionID, decision);
}

// Works in a fixed order: filter, hash, identity, copy, record. The rejections come before the
// item is stored, so a candidate turned down leaves no item behind.
Ingest::Outcome Ingest::ingestData(const Data& data, const Candidate& candidate, const QString& sessionID,
                                   const ItemFilter& decision)
{
    const QString ext = data.ext.toLower();
    const auto kind = forExtension(ext, decision.extraExtensions);
    const bool raster = isRaster(ext);

    std::optional<ImageProbe::Source> image;
    std::optional<ImageProbe::PixelSize> size;
    if (raster) {
        image = data.image ? *data.image : ImageProbe::source(data.bytes);
        if (image) size = ImageProbe::pixelSize(*image);
    }

    std::optional<QString> projectFolder;
    if (auto session = store.sessions().constFind(sessionID);
        session != store.sessions().constEnd() && session->cwd)
        projectFolder = VirekoPaths::canonicalPath(*session->cwd);
    // The size is asked of the file where there is one, because `bytes` may hold only its head.
    // Width and height stay unset when the image header could not be read.
    const FilterInput input{kind,
                            ext,
                            data.file ? data.file->size() : data.bytes.size(),
                            size ? std::optional<qint64>(size->width) : std::nullopt,
                            size ? std::optional<qint64>(size->height) : std::nullopt,
                            data.sourcePath,
                            candidate.source,
                            projectFolder,
                            candidate.createdAt};
    if (const Verdict verdict = decision.accepts(input); !verdict.isAccept())
        return Outcome::rejected(*verdict.reason());
    // The kind is dereferenced from here on, so an extension without one must not get past this
    // line even if the filter accepts it.
    if (!kind) return Outcome::rejected(u"no kind"_s);
    // A page whose path already belongs to an artifact is represented by that artifact. This is
    // settled before staging, so the file is not copied for nothing.
    if (*kind == ShelfItemKind::html && data.sourcePath)
        if (auto page = store.artifact(*data.sourcePath)) return Outcome::merged(page->id);

    // A file is hashed as it is copied, in one pass; what is copied is what was hashed.
    std::optional<FileContent::Staged> staged;
    if (data.file) {
        // Starting from `unreadable` gives a defined reason even if staging fails without setting
        // one. All three reasons chosen below count as not taken, so the file can be offered
        // again.
        auto failure = FileContent::Failure::unreadable;
        staged = data.file->stage(store.itemsDir(), &failure);
        if (!staged)
            return Outcome::rejected(failure == FileContent::Failure::unreadable ? unreadableReason
                                     : failure == FileContent::Failure::diskFull ? diskFullReason
                                                                                 : copyFailedReason);
    }
    const QString key = staged ? staged->key : Hex::sha256(data.bytes);
    const bool folderFile = candidate.source == Source::folder && data.sourcePath.has_value();

    QString id;
    bool keepsCapture = false;
    // Watched files are told apart by path as well as content: two files with equal bytes can be
    // two items. The same file again changes nothing, a moved one is relocated and stored without
    // a new copy, and only what remains gets an id of its own.
    if (folderFile) {
        const QList<ShelfItem> matches = store.itemsWithContent(key);
        if (auto same = FolderIdentity::sameFile(key, *data.sourcePath, matches))
            return Outcome::merged(same->id);
        if (auto moved = FolderIdentity::moved(key, *data.sourcePath, matches, fs::exists)) {
            const auto seen =
                isBornSeen(candidate.createdAt) ? std::optional<Date>(candidate.createdAt) : std::nullopt;
            ShelfItem item =
                FolderIdentity::relocated(*moved, *data.sourcePath, sessionID, candidate.createdAt, seen);
            touchSession(sessionID, std::nullopt, candidate.createdAt);
            store.upsert(item);
            return Outcome::updated(item.id);
        }
        id = FolderIdentity::itemID(key, *data.sourcePath);
        // An id in use by another item gets dashes until it is free: `k` becomes `k-`, then `k--`.
        // The hidden and deleted checks below apply to the final id.
        while (store.items().contains(id))
            id += u'-';
        // An item hidden under the bare key blocks this file only if it came from the same path;
        // another file that happens to have equal bytes is still let in.
        const auto bareHidden = store.hiddenItems().constFind(key);
        if (store.isHidden(id) || (store.isHidden(key) && bareHidden != store.hiddenItems().constEnd() &&
                                   bareHidden->item.sourcePath == data.sourcePath))
            return Outcome::rejected(hiddenReason);
        if (store.isDeleted(id, data.sourcePath, candidate.createdAt)) return Outcome::rejected(u"deleted"_s);
    } else {
        // A capture ID counts only for bytes without a source path. With a path, even one supplied
        // by preferReadPath(), the item is identified by content alone.
        keepsCapture = !data.sourcePath && candidate.captureID;
        id = keepsCapture ? captureItemID(key, *candidate.captureID, candidate)
                          : contentItemID(key, candidate);
        if (store.isHidden(id)) return Outcome::rejected(hiddenReason);
        // A page's id follows its content, so an edited page would come back under a new id;
        // checking the path keeps it hidden.
        if (*kind == ShelfItemKind::html && data.sourcePath && store.isHiddenSourcePath(*data.sourcePath))
            return Outcome::rejected(hiddenReason);
        if (store.isDeleted(id, data.sourcePath, candidate.createdAt)) return Outcome::rejected(u"deleted"_s);

        // Merging adds this source, keeps the earlier of the two dates, and fills path and capture
        // ID only where they are missing, so what the item already knows is not overwritten.
        if (auto stored = store.items().constFind(id); stored != store.items().constEnd()) {
            ShelfItem item = *stored;
            item.sourceKinds.insert(candidate.source);
            item.createdAt = std::min(item.createdAt, candidate.createdAt);
            if (!item.sourcePath) item.sourcePath = data.sourcePath;
            if (!item.captureID && keepsCapture) item.captureID = candidate.captureID;
            if (candidate.sessionID) {
                // The first prompt brings its session along, so prompt and session stay in
                // agreement. Otherwise a named session replaces only the unsorted one or a
                // folder's, and an item already placed in a real session stays there.
                if (candidate.promptID && !item.promptID) {
                    item.sessionID = *candidate.sessionID;
                    item.promptID = candidate.promptID;
                } else if (item.sessionID == Session::unsortedID() || Session::isFolderID(item.sessionID)) {
                    item.sessionID = *candidate.sessionID;
                }
            }
            store.upsert(item);
            return Outcome::merged(id);
        }
    }

    // A new item.
    WriteError copyError;
    // When staging left no copy of its own, the bytes held in memory are stored instead.
    const auto copy = staged && staged->copy ? store.copyIn(*staged->copy, id, ext, &copyError)
                                             : store.copyIn(data.bytes, id, ext, &copyError);
    if (!copy)
        return Outcome::rejected(FileContent::isDiskFull(copyError) ? diskFullReason : copyFailedReason);
    // The session is touched only once the copy is in the store, so a failed copy does not count
    // as activity here.
    touchSession(sessionID, candidate.slug, candidate.createdAt);
    const QString title = data.sourcePath ? fs::lastComponent(*data.sourcePath) : u"Screenshot."_s + ext;

    QList<ShelfItem> superseded;
    // Older items from the same path are replaced only within this session; another session keeps
    // its own item for the file. Artifacts are left alone.
    if (data.sourcePath)
        for (const ShelfItem& old : store.itemsAtSourcePath(*data.sourcePath))
            if (old.id != id && old.sessionID == sessionID && old.kind != ShelfItemKind::artifact)
                superseded.append(old);

    std::optional<QList<ItemVersion>> versions;
    QList<ItemVersion> dropped;
    // Only raster images carry their predecessors along as versions. For other kinds the
    // superseded items are removed and no history is kept.
    if (raster) {
        QList<ItemVersion> earlier;
        for (const ShelfItem& old : superseded)
            earlier.append(old.allVersions());
        std::stable_sort(earlier.begin(), earlier.end(), [](const ItemVersion& a, const ItemVersion& b) {
            return a.createdAt < b.createdAt;
        });
        // The new copy's own address is entered first, so an earlier version pointing at the same
        // file is neither listed again nor dropped from under the new item. Of other duplicates,
        // the oldest remains.
        std::set<QString> seenFiles{copy->toString()};
        QList<ItemVersion> unique;
        for (const ItemVersion& v : earlier)
            if (seenFiles.insert(v.fileURL.toString()).second) unique.append(v);
        // The item itself takes one of the places shown. With versionsShown at 4, three earlier
        // versions stay; of five unique ones, the two oldest go to `dropped`. The lower bounds of
        // zero cover a setting below 1 and a short history.
        const qsizetype keep = std::max<qsizetype>(versionsShown - 1, 0);
        const qsizetype drop = std::max<qsizetype>(unique.size() - keep, 0);
        dropped = unique.mid(0, drop);
        if (unique.size() > drop) versions = unique.mid(drop);
    }

    ShelfItem item;
    item.id = id;
    item.kind = *kind;
    item.fileURL = *copy;
    item.sourcePath = data.sourcePath;
    item.title = title;
    item.sessionID = sessionID;
    item.promptID = candidate.promptID;
    item.sourceKinds = {candidate.source};
    item.createdAt = candidate.createdAt;
    if (isBornSeen(candidate.createdAt)) item.seenAt = candidate.createdAt;
    if (size && raster) {
        item.width = size->width;
        item.height = size->height;
    }
    if (keepsCapture) item.captureID = candidate.captureID;
    item.versions = versions;

    // The new item, which already names the versions it keeps, is stored before its predecessors
    // are removed, so there is no moment without an item for this file.
    store.upsert(item);
    for (const ShelfItem& old : superseded)
        store.remove(old.id);
    store.dropFiles(dropped);
    // Of a file too large to hold only the head is here, not enough for its pixels.
    if (image && (!data.file || data.file->isWhole())) {
        // The result of writing the thumbnail is not looked at: an image over the pixel budget or
        // one that does not decode is still added, just without a thumbnail.
        if (deferThumbnail)
            deferThumbnail(id, copy->toLocalFile(), item.createdAt);
        else
            ImageProbe::writeThumbnail(*image, store.thumbURL(id).toLocalFile(), thumbnailPixels);
    }
    return Outcome::added(id);
}

Ingest::Outcome Ingest::ingestArtifact(const ArtifactInfo& info, const Candidate& candidate,
                                       const QString& sessionID, const ItemFilter& decision)
{
    const std::optional<QString> path =
        info.path ? std::optional<QString>(VirekoPaths::canonicalPath(*info.path)) : std::nullopt;
    // An artifact has no file of its own to measure, so the filter sees size 0 and no dimensions
    // and can go only by kind, path, source and date.
    const FilterInput input{ShelfItemKind::artifact,
                            QString(),
                            0,
                            std::nullopt,
                            std::nullopt,
                            path,
                            candidate.source,
                            std::nullopt,
                            candidate.createdAt};
    if (const Verdict verdict = decision.accepts(input); !verdict.isAccept())
        return Outcome::rejected(*verdict.reason());
    // The id comes from the artifact and not from its content, so publishing it again reaches the
    // same item.
    const QString id = u"Artifact:"_s + info.id;
    if (store.isHidden(id)) return Outcome::rejected(hiddenReason);
    if (store.isDeleted(id, std::nullopt, candidate.createdAt)) return Outcome::rejected(u"deleted"_s);

    std::optional<QString> titleCandidate = info.title;
    if (path) {
        // HTML items made earlier from this path give way to the artifact. Together with the check
        // in ingestData(), this keeps a page from showing twice whichever of the two arrives
        // first.
        for (const ShelfItem& page : store.itemsAtSourcePath(*path))
            if (page.kind == ShelfItemKind::html) store.remove(page.id);
        if (!titleCandidate) titleCandidate = htmlTitle(*path);
    }

    // A known artifact gets its new URL, and title and path only where this sighting has them. Its
    // session, prompt, date and seen state stay as they were.
    if (auto stored = store.items().constFind(id); stored != store.items().constEnd()) {
        ShelfItem item = *stored;
        item.remoteURL = info.url;
        if (titleCandidate) item.title = *titleCandidate;
        if (path) item.sourcePath = path;
        store.upsert(item);
        return Outcome::updated(id);
    }

    touchSession(sessionID, candidate.slug, candidate.createdAt);
    ShelfItem item;
    item.id = id;
    item.kind = ShelfItemKind::artifact;
    item.remoteURL = info.url;
    item.sourcePath = path;
    item.title = titleCandidate ? *titleCandidate : path ? fs::lastComponent(*path) : u"Artifact"_s;
    item.sessionID = sessionID;
    item.promptID = candidate.promptID;
    item.sourceKinds = {candidate.source};
    item.createdAt = candidate.createdAt;
    if (isBornSeen(candidate.createdAt)) item.seenAt = candidate.createdAt;
    store.upsert(item);
    return Outcome::added(id);
}

void decodeImages(TranscriptBatch& batch)
{
    for (Candidate& candidate : batch.candidates) {
        const auto* image = std::get_if<Candidate::Base64>(&candidate.payload);
        if (!image) continue;
        QByteArray bytes = image->decoded();
        if (bytes.isEmpty()) continue;
        // The extension is copied out before the payload is assigned, because the assignment
        // destroys the Base64 value that `image` points to.
        QString extension = image->fileExtension;
        candidate.payload = Candidate::Bytes{std::move(bytes), std::move(extension)};
    }
}

std::optional<QString> htmlTitle(const QString& path)
{
    const auto head = readRegularFile(path, 16384);
    if (!head || head->isEmpty()) return std::nullopt;
    const QString text = QString::fromUtf8(*head);
    // Matches a title element with plain text inside; the tags are stripped afterwards, so `<title
    // lang="en"> Report </title>` gives "Report". Entities such as `&amp;` stay as written, and a
    // title whose closing tag lies beyond the part read gives nothing.
    static const QRegularExpression titleTag(u"<title[^>]*>[^<]*</title>"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(u"<[^>]+>"_s);
    const auto match = titleTag.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QString title = match.captured(0);
    title.remove(anyTag);
    title = title.trimmed();
    if (title.isEmpty()) return std::nullopt;
    return title;
}

// ---- Transcripts

QList<Ingest::Outcome> Ingest::apply(const TranscriptBatch& batch)
{
    // Sessions come first because notePrompt() cannot set a first prompt on a session the store
    // does not know, and candidates come last because the filter needs the session's folder.
    for (const SessionSighting& sighting : batch.sessions)
        noteSession(sighting);
    for (const SessionTitle& title : batch.titles)
        noteTitle(title, batch.fileCreated);
    for (const Prompt& prompt : batch.prompts)
        notePrompt(prompt);
    QList<Outcome> outcomes;
    outcomes.reserve(batch.candidates.size());
    for (const Candidate& candidate : batch.candidates)
        outcomes.append(ingest(candidate));
    return outcomes;
}

void Ingest::notePrompt(const Prompt& prompt)
{
    // The prompt is kept even when its session is still unknown; backfillFirstPrompts() can
    // connect the two later.
    store.upsert(prompt);
    auto stored = store.sessions().constFind(prompt.sessionID);
    if (stored == store.sessions().constEnd()) return;
    // Only a strictly earlier prompt replaces the first one, so batches may arrive out of order
    // and a repeated prompt changes nothing.
    if (stored->firstPromptAt && *stored->firstPromptAt <= prompt.at) return;
    Session session = *stored;
    session.firstPrompt = prompt.text;
    session.firstPromptAt = prompt.at;
    store.upsert(session);
}

void Ingest::noteSession(const SessionSighting& sighting)
{
    // A transcript file may be older than the sighting read from it, so the earlier of the two
    // dates counts as the start.
    const Date start = sighting.fileCreated ? std::min(sighting.at, *sighting.fileCreated) : sighting.at;
    const auto stored = store.sessions().constFind(sighting.id);
    const bool isNew = stored == store.sessions().constEnd();
    Session session =
        isNew ? Session(sighting.id, sighting.slug, std::nullopt, std::nullopt, start, sighting.at) : *stored;
    if (!session.slug) session.slug = sighting.slug;
    if (sighting.cwd) session.cwd = sighting.cwd;
    if (sighting.branch) session.branch = sighting.branch;
    session.startedAt = std::min(session.startedAt, start);
    session.lastActive = std::max(session.lastActive, sighting.at);
    // The tracker learns of each sighting, including those whose store write is skipped below, so
    // choosing the active session does not lag behind.
    activity.touch(sighting.id, sighting.at);
    if (isNew) {
        store.upsert(session);
        return;
    }
    // Setting lastActive back to the stored value shows whether anything else changed. If not, a
    // step of 45 seconds is skipped; since the comparison is with the stored time, another 45
    // seconds makes 90 and is written.
    Session onlyActivity = session;
    onlyActivity.lastActive = stored->lastActive;
    if (onlyActivity == *stored && session.lastActive - stored->lastActive < sightingWriteInterval) return;
    store.upsert(session);
}

void Ingest::noteTitle(const SessionTitle& title, std::optional<Date> fileCreated)
{
    // This date matters only for a session first met through its title; a known session keeps its
    // times.
    const Date at = fileCreated.value_or(now());
    const auto stored = store.sessions().constFind(title.sessionID);
    const bool isNew = stored == store.sessions().constEnd();
    Session session =
        isNew ? Session(title.sessionID, title.slug, std::nullopt, std::nullopt, at, at) : *stored;
    const QString text = title.text.trimmed();
    // A blank title clears the stored one of its kind. The three kinds have separate fields, so
    // one does not overwrite another.
    const std::optional<QString> value = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    switch (title.kind) {
        case SessionTitle::Kind::agentName:
            session.agentName = value;
            break;
        case SessionTitle::Kind::custom:
            session.customTitle = value;
            break;
        case SessionTitle::Kind::ai:
            session.aiTitle = value;
            break;
    }
    if (isNew || session != *stored) store.upsert(session);
}

void Ingest::backfillFirstPrompts()
{
    // The earliest prompt per session is gathered first, and the second loop walks this separate
    // table because notePrompt() writes to the store's prompts. Sessions that already have a first
    // prompt are passed over.
    QHash<QString, Prompt> earliest;
    for (const Prompt& prompt : store.prompts()) {
        auto it = earliest.find(prompt.sessionID);
        if (it == earliest.end())
            earliest.insert(prompt.sessionID, prompt);
        else if (prompt.at < it->at)
            *it = prompt;
    }
    for (const Prompt& prompt : earliest) {
        const auto session = store.sessions().constFind(prompt.sessionID);
        if (session == store.sessions().constEnd() || session->firstPromptAt) continue;
        notePrompt(prompt);
    }
}

void Ingest::regroupFolderItems()
{
    // Works on a copied list, as the loop writes items back to the store.
    const QList<ShelfItem> items = store.items().values();
    for (ShelfItem item : items) {
        if (!FolderIdentity::isFolderOnly(item) || Session::isFolderID(item.sessionID) || !item.sourcePath)
            continue;
        const auto root = WatchedFolder::root(*item.sourcePath, folderRoots);
        if (!root) continue;
        item.sessionID = folderSession(*root, item.createdAt);
        // The prompt belonged to the session the item is leaving, so it is cleared along with the
        // move.
        item.promptID.reset();
        store.upsert(item);
    }
}

}  // namespace vireko
