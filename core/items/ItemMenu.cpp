// Tile menu entries, labels and presses.
#include "core/items/ItemMenu.h"

#include "core/motion/Motion.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko {

namespace ItemMenu {

QList<ItemMenuEntry> entries(const ShelfItem& item)
{
    const bool local = item.fileURL.has_value();
    const bool artifact = item.kind == ShelfItemKind::artifact;
    QList<ItemMenuEntry> out;
    if (local) out.append({ItemAction::preview, u"Preview"_s});
    // With fewer than two versions there is nothing to compare.
    if (item.kind == ShelfItemKind::image && item.versionCount() >= 2)
        out.append({ItemAction::compare, u"Compare %1 Versions"_s.arg(item.versionCount())});
    out.append({ItemAction::open, artifact ? u"Open in Browser"_s : u"Open"_s});
    if (local) out.append({ItemAction::showInFolder, u"Show in Folder"_s});
    // Dividers are added without a condition. That works because each group has an entry that is
    // always there (open, one of the two copies, hide), so no divider ends up at an edge or beside
    // another.
    out.append({std::nullopt, {}});
    out.append(artifact ? ItemMenuEntry{ItemAction::copyLink, u"Copy Link"_s}
                        : ItemMenuEntry{ItemAction::copyPath, u"Copy Path"_s});
    if (item.kind == ShelfItemKind::image) out.append({ItemAction::copyImage, u"Copy Image"_s});
    out.append({std::nullopt, {}});
    out.append({ItemAction::hide, u"Hide from Shelf"_s});
    out.append({ItemAction::remove, u"Delete"_s, true});
    return out;
}

}  // namespace ItemMenu

namespace ItemText {

QString kindWord(ShelfItemKind kind)
{
    switch (kind) {
        case ShelfItemKind::image:
            return u"Image"_s;
        case ShelfItemKind::html:
            return u"HTML page"_s;
        case ShelfItemKind::pdf:
            return u"PDF"_s;
        case ShelfItemKind::document:
            return u"Document"_s;
        case ShelfItemKind::video:
            return u"Video"_s;
        case ShelfItemKind::audio:
            return u"Audio"_s;
        case ShelfItemKind::artifact:
            return u"Published artifact"_s;
        case ShelfItemKind::file:
            return u"File"_s;
    }
    // For a value outside the enumerators; the switch has no default.
    return u"File"_s;
}

QString accessibleLabel(const ShelfItem& item)
{
    QString label = item.title + u", "_s + kindWord(item.kind);
    if (item.isUnread()) label += u", new"_s;
    return label;
}

}  // namespace ItemText

bool TilePress::withinThreshold(double dx, double dy)
{
    // Straight-line distance, and strictly less: travel of exactly the threshold is already a
    // drag.
    return std::hypot(dx, dy) < Motion::dragThreshold;
}

void TilePress::begin(Point at)
{
    start_ = at;
    down_ = true;
    held_ = true;
    // Reset here and not in end(), so isDrag() still answers for the last press after the release.
    dragged_ = false;
}

bool TilePress::move(Point to)
{
    // Moves without a button down change nothing.
    if (!down_) return false;
    held_ = withinThreshold(to.x - start_.x, to.y - start_.y);
    // Set but not cleared during the press: a pointer that comes back makes the tile look pressed
    // again, yet the press remains a drag.
    if (!held_) dragged_ = true;
    return held_;
}

void TilePress::end()
{
    down_ = false;
    held_ = false;
}

int ClickCounter::press(double time, Point at, double interval)
{
    // As far as the pointer may wander between the clicks of a double click.
    constexpr double slop = 4;
    // Measured from the previous press, not the first of the series, and on each axis by itself: 4
    // across and 4 down still counts, 5 across alone does not. `interval` is in the unit of
    // `time`, and its end is included.
    const bool again =
        time - last_ <= interval && std::abs(at.x - at_.x) <= slop && std::abs(at.y - at_.y) <= slop;
    // Not capped, so a third quick press returns 3; a press that is too late or too far starts
    // again at 1.
    count_ = again ? count_ + 1 : 1;
    last_ = time;
    at_ = at;
    return count_;
}

}  // namespace vireko
