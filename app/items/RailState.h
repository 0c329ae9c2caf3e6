// What the session-sidebar arrangement shows and what it asks of the shelf model, as plain values and
// closures: the nodes draw from the state and call the actions, so they can be drawn and driven without a
// model, and the drawer binds both to the shelf model.
#pragma once

#include "app/canvas/Node.h"
#include "core/model/Date.h"
#include "core/model/IdSet.h"
#include "core/shelf/CollapsedSections.h"
#include "core/shelf/ShelfGroups.h"

#include <QSizeF>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vireko {

class ShelfModel;

struct RailState {
    QList<SessionGroup> groups;
    // The group shown beside the sidebar: the chosen session's, else the first; none without groups.
    std::optional<QString> currentID;
    std::optional<QString> selectedItemID;
    CollapsedSections collapsed;
    // Items that still show the new-item dot, and each group's count of them.
    IdSet dots;
    std::map<QString, int> unread;
    double railSidebar = 180;
    // This display's drawer is the open one: only there do changes animate.
    bool open = false;
    std::uint32_t display = 0;
    // The clock the rows' start times are written against.
    Date now;
    QTimeZone zone = QTimeZone::systemTimeZone();

    const SessionGroup* current() const;
    bool hasDot(const ShelfItem& item) const { return dots.contains(item.id); }
    int unreadOf(const QString& group) const;
    bool operator==(const RailState&) const = default;

    static RailState from(const ShelfModel& model, std::uint32_t display, Date now);
};

struct RailActions {
    std::function<void(const QString& turn)> toggleFold;
    std::function<void(const QString& session)> selectSession;
    std::function<void()> clearSelection;
    std::function<void(double width)> setSidebarWidth;
    std::function<void(int columns)> setRailColumns;
    // Undoable through the shelf model.
    std::function<void(const QList<ShelfItem>& items)> deleteItems;

    static RailActions from(ShelfModel& model);
};

// How a tile is to look; the tile itself comes from the factory so that the arrangement does not care
// which node draws an item.
struct RailTileLook {
    bool selected = false;
    bool dot = false;
    bool showsTitle = false;
    std::uint32_t display = 0;
};
using RailTileFactory =
    std::function<std::unique_ptr<Node>(const ShelfItem& item, QSizeF size, const RailTileLook& look)>;

// A plain tile: the card's fill, the dot and the title, for arrangements drawn without an item host.
RailTileFactory plainTiles();

class ItemHost;
// The shelf's thumbnail tiles, reporting to the host (which must outlive them): seen marks, drag-out, tips.
RailTileFactory thumbnailTiles(ItemHost& host);

}  // namespace vireko
