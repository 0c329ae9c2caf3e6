// What a shelf tile offers: its context menu entries, its accessibility label and when a press becomes a
// drag.
#pragma once

#include "core/display/Geometry.h"
#include "core/model/ShelfItem.h"

#include <QList>
#include <QString>

namespace vireko {

enum class ItemAction { preview, compare, open, showInFolder, copyLink, copyPath, copyImage, hide, remove };

struct ItemMenuEntry {
    std::optional<ItemAction> action;  // nothing: a divider
    QString label;
    bool destructive = false;
    bool operator==(const ItemMenuEntry&) const = default;
};

namespace ItemMenu {

// In the order shown; preview and the file manager only for an item with a local file.
QList<ItemMenuEntry> entries(const ShelfItem& item);

}  // namespace ItemMenu

namespace ItemText {

// "Image", "HTML page", "PDF", …
QString kindWord(ShelfItemKind kind);
// "Sketch, Image, new": title, kind word and ", new" while unread.
QString accessibleLabel(const ShelfItem& item);

}  // namespace ItemText

// A press on a tile: it looks pressed while the pointer stays within the drag threshold of where it went
// down, and becomes a drag once it travels that far.
class TilePress {
public:
    void begin(Point at);
    // Whether the tile looks pressed after the move.
    bool move(Point to);
    void end();
    bool isDown() const { return down_; }
    bool looksPressed() const { return down_ && held_; }
    // The travel reached the threshold at some point of this press.
    bool isDrag() const { return dragged_; }
    Point start() const { return start_; }

    static bool withinThreshold(double dx, double dy);

private:
    Point start_;
    bool down_ = false;
    bool held_ = false;
    bool dragged_ = false;
};

// Counts the clicks of a multiple click: a press soon after the last one and near it counts one more.
class ClickCounter {
public:
    int press(double time, Point at, double interval);

private:
    double last_ = -1e9;
    Point at_;
    int count_ = 0;
};

}  // namespace vireko
