// The shelf model's item actions and its hand-offs to the preview, the compare viewer and the desktop.
#include "core/shelf/ShelfModel.h"

#include "core/compare/CompareNavigation.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {



}  // namespace

// An http remote address falls through to the local file; with no local file either the result is
// empty, and openExternally then does nothing.
std::optional<QUrl> ShelfModel::openTarget(const ShelfItem& item)
{
    if (item.remoteURL && item.remoteURL->isValid() &&
        item.remoteURL->scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0)
        return item.remoteURL;
    // Rebuilding the URL from the plain path leaves behind any query or fragment the stored one
    // carried.
    if (item.fileURL && item.fileURL->isLocalFile() && !item.fileURL->toLocalFile().isEmpty())
        return QUrl::fromLocalFile(item.fileURL->toLocalFile());
    return std::nullopt;
}

// Only tells the engine; the model's own unread and dot sets are not touched here.
void ShelfModel::markSeen(const QString& id)
{
    engine_->markSeen({id});
}

void ShelfModel::markViewed(const ShelfItem& item)
{
    markSeen(item.id);
    if (onViewed) onViewed(item);
}

// A press that the gate counts as a drag does nothing. Otherwise the item is selected first, then
// a double click opens it externally, while a single click only re-targets whichever of the
// preview or compare viewer is open.
void ShelfModel::click(const ShelfItem& item, int count)
{
    if (!presses_.allowsTap()) return;
    setSelectedItem(item.id);
    if (count >= 2) {
        if (onPreviewOpened) onPreviewOpened();
        openExternally(item);
    } else if (ports_.preview->isOpen()) {
        preview(item);
    } else if (ports_.compare->isOpen()) {
        // An item with one version has nothing to compare, so the open viewer closes; one with
        // three versions takes the viewer over through compare.
        if (item.versionCount() < 2)
            ports_.compare->close();
        else
            compare(item);
    }
}

// The item is marked viewed only when there was something to hand to the desktop.
void ShelfModel::openExternally(const ShelfItem& item)
{
    const std::optional<QUrl> target = openTarget(item);
    if (!target) return;
    ports_.workspace->open(*target, item.title);
    markViewed(item);
}

// The caller's URL wins, such as the version shown in the compare viewer; then comes the item's
// own file, and last its source path. Only the source path is checked for being readable.
std::optional<QUrl> ShelfModel::previewFile(const ShelfItem& item, const std::optional<QUrl>& url) const
{
    if (url) return url;
    if (item.fileURL) return item.fileURL;
    if (item.sourcePath && ports_.workspace->isReadableFile(*item.sourcePath))
        return QUrl::fromLocalFile(*item.sourcePath);
    return std::nullopt;
}

// An item without a file returns before anything changes: an open compare viewer stays and the
// item is not marked viewed.
void ShelfModel::preview(const ShelfItem& item, const std::optional<QUrl>& url)
{
    const std::optional<QUrl> file = previewFile(item, url);
    if (!file) return;
    ports_.compare->close();
    markViewed(item);
    // The preview keeps the frame source and may call it after the model has gone, so the closure
    // holds a weak pointer and tests it before it uses the model.
    const std::weak_ptr<bool> life = alive_;
    FrameSource source = [this, life, id = item.id]() -> std::optional<Rect> {
        if (const auto alive = life.lock(); alive && *alive) return anchorFrame(id);
        return std::nullopt;
    };
    ports_.preview->show(*file, item.title, openScreen_, std::move(source), thumbPath(item.id));
}

void ShelfModel::quickLook(const ShelfItem& item)
{
    setSelectedItem(item.id);
    preview(item);
}

// Opens the compare viewer on an item, and also re-targets it when click comes here with the
// viewer already open. comparing_ is set before the viewer opens because the frame source reads
// it.
void ShelfModel::compare(const ShelfItem& item)
{
    // The open screen is a precondition too, since it is dereferenced below for the drawer's
    // frame.
    if (item.kind != ShelfItemKind::image || item.versionCount() < 2 || !openScreen_) return;
    setSelectedItem(item.id);
    ports_.preview->close();
    markViewed(item);
    comparing_ = Comparing{item.id, item.sourcePath, item.sessionID};
    const std::optional<Rect> drawer = openDrawerFrame ? openDrawerFrame(*openScreen_) : std::nullopt;
    const std::weak_ptr<bool> life = alive_;
    // Read at each call: after a re-target the viewer closes into the new item's thumbnail.
    FrameSource source = [this, life]() -> std::optional<Rect> {
        const auto alive = life.lock();
        if (!alive || !*alive || !comparing_) return std::nullopt;
        return anchorFrame(comparing_->id);
    };
    ports_.compare->open(versions(item), item.title, std::move(source), drawer, openScreen_,
                         thumbPath(item.id));
}

void ShelfModel::tapCompare(const ShelfItem& item)
{
    if (presses_.allowsTap()) compare(item);
}

// Builds the viewer's entries, looking up prompt texts by id; a prompt id that is not known yields
// no text. The lookup refers to the local table, so it is valid only during this call.
QList<CompareEntry> ShelfModel::versions(const ShelfItem& item) const
{
    QHash<QString, QString> texts;
    // When two prompts share an id, the text of the first is kept.
    for (const Prompt& prompt : prompts_)
        if (!texts.contains(prompt.id)) texts.insert(prompt.id, prompt.text);
    return compareEntries(item, [&texts](const QString& id) -> std::optional<QString> {
        if (const auto it = texts.constFind(id); it != texts.constEnd()) return *it;
        return std::nullopt;
    });
}

// Prefers the source file while it still exists and falls back to the item's local file; with
// neither, nothing happens.
void ShelfModel::revealInFinder(const ShelfItem& item)
{
    if (item.sourcePath && ports_.workspace->exists(*item.sourcePath))
        ports_.workspace->reveal(*item.sourcePath);
    else if (item.fileURL && item.fileURL->isLocalFile())
        ports_.workspace->reveal(item.fileURL->toLocalFile());
}

void ShelfModel::copyPath(const ShelfItem& item)
{
    if (item.fileURL)
        ports_.clipboard->setText(item.fileURL->isLocalFile() ? item.fileURL->toLocalFile()
                                                              : item.fileURL->toString());
    else if (item.remoteURL)
        ports_.clipboard->setText(item.remoteURL->toString());
}

void ShelfModel::copyImage(const ShelfItem& item)
{
    if (item.kind != ShelfItemKind::image || !item.fileURL || !item.fileURL->isLocalFile()) return;
    ports_.clipboard->setImage(item.fileURL->toLocalFile());
}

// Only a drag that really began is reported to the press gate, which click and tapCompare ask
// before they act.
void ShelfModel::beginDragOut(const ShelfItem& item, Size viewSize)
{
    if (ports_.dragOut->begin(item, engine_->itemsDir(), viewSize)) presses_.dragged();
}

void ShelfModel::dragOutEnded()
{
    if (onInteractionEnded) onInteractionEnded();
}

// Gives no frame while the shelf is closed or the item is not registered as visible on the open
// display, so an anchor is never asked about an item out of view.
std::optional<Rect> ShelfModel::anchorFrame(const QString& id) const
{
    if (!openScreen_) return std::nullopt;
    if (!visibility_.visible(openScreen_).contains(id)) return std::nullopt;
    return ports_.anchors->frame(id, *openScreen_);
}

// Searches the published groups, so a selected id that has left them gives nothing even though
// selectedItemID_ is still set.
std::optional<ShelfItem> ShelfModel::selectedItem() const
{
    if (!selectedItemID_) return std::nullopt;
    for (const SessionGroup& group : groups_)
        for (const Turn& turn : group.turns)
            for (const ShelfItem& item : turn.items)
                if (item.id == *selectedItemID_) return item;
    return std::nullopt;
}

// Keeps the compare viewer in step with a new list of items: it follows the compared item to its
// successor, or closes when none is left to compare.
void ShelfModel::refreshCompare(const QList<ShelfItem>& items, bool wasCompared)
{
    if (!ports_.compare->isPanelVisible() || !comparing_) {
        comparing_.reset();
        return;
    }
    // The panel can be visible without being open; comparing_ is kept then, because the frame
    // source still reads it.
    if (!ports_.compare->isOpen()) return;
    const std::optional<ShelfItem> target =
        CompareNavigation::target(comparing_->id, comparing_->path, comparing_->session, items);
    if (!target || target->kind != ShelfItemKind::image || target->versionCount() < 2) {
        ports_.compare->close();
        return;
    }
    // The successor has another id, so the record must change for the next search and for the
    // frame source. The selection follows only if the old item was the compared one and nothing is
    // selected now.
    if (target->id != comparing_->id) {
        comparing_ = Comparing{target->id, target->sourcePath, target->sessionID};
        if (wasCompared && !selectedItemID_) setSelectedItem(target->id);
        markSeen(target->id);
    }
    ports_.compare->update(target->title, versions(*target));
}

}  // namespace vireko
