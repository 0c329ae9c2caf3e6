// What the turn-stacks and edge-column arrangements show and what they ask of the shelf model, as plain
// values and closures, so that their nodes can be drawn and driven without a model; the drawer binds both
// to the shelf model.
#pragma once

#include "app/canvas/Node.h"
#include "core/display/StripScroll.h"
#include "core/model/Date.h"
#include "core/model/IdSet.h"
#include "core/shelf/CollapsedSections.h"
#include "core/shelf/DeckFan.h"
#include "core/shelf/ShelfGroups.h"

#include <QSizeF>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vireko {

class ItemHost;
class ShelfModel;
class ShelfModelAdapter;

struct StacksState {
    QList<SessionGroup> groups;
    CollapsedSections collapsed;
    DeckFan fan;
    std::optional<QString> selectedItemID;
    // Items that still show the new-item dot, and each group's count of them.
    IdSet dots;
    std::map<QString, int> unread;
    // After a scroll hover effects wait until the pointer moves: decks do not lift meanwhile.
    bool hoverFrozen = false;
    // This display's drawer is the open one: only there do changes animate.
    bool open = false;
    std::uint32_t display = 0;
    // The clock the chips' start times are written against.
    Date now;
    QTimeZone zone = QTimeZone::systemTimeZone();

    bool holdsSelection(const Turn& turn) const;
    bool isFanned(const Turn& turn) const;
    bool hasDot(const ShelfItem& item) const { return dots.contains(item.id); }
    int dotCount(const QList<ShelfItem>& items) const;
    int unreadOf(const QString& group) const;
    bool operator==(const StacksState&) const = default;

    static StacksState from(const ShelfModel& model, std::uint32_t display, Date now);
};

struct StacksActions {
    using WheelHandler = std::function<void(const StripScroll::Input&)>;

    std::function<void(const QString& section)> toggleFold;
    std::function<void()> clearSelection;
    std::function<void(const QList<ShelfItem>& items)> deleteItems;
    // A tap on a deck or one of its cards: fans it out, or goes on to the item.
    std::function<void(const Turn& turn, const ShelfItem& item, int count)> deckClicked;
    // The items the strip shows, for the seen marks.
    std::function<void(const IdSet& ids)> setVisible;
    // Scrolls of this display's strip that the model routes back to its wheel handler.
    std::function<void(double delta)> scroll;
    std::function<void(double delta)> reveal;
    std::function<std::uint64_t(WheelHandler handler)> addWheel;
    std::function<void(std::uint64_t token)> removeWheel;
    // A wheel or touchpad event over the strip; false when the shelf did not take it.
    std::function<bool(const WheelEvent& event)> wheel;
    std::function<void()> pressDragged;
    std::function<void()> pointerScrolled;
    std::function<std::optional<ShelfItem>()> hoveredItem;
    std::function<bool()> isDraggingOut;
    std::function<void(const ShelfItem& item, QSizeF size)> beginDragOut;
    // Warms the thumbnail cache for cards about to be dealt.
    std::function<void(const QList<ShelfItem>& items, QSizeF size)> prefetch;

    static StacksActions from(ShelfModelAdapter& adapter, std::uint32_t display);
};

// How a deck's card is to look; the card itself comes from the factory.
struct DeckCardLook {
    bool selected = false;
    bool dot = false;
    bool showsTip = true;
    std::uint32_t display = 0;
};
using DeckCardFactory = std::function<std::unique_ptr<Node>(const ShelfItem& item, QSizeF size,
                                                            const DeckCardLook& look,
                                                            std::function<void(int count)> onTap)>;

// A plain card: the fill, the selection ring and the dot, for decks drawn without an item host; a press
// and release on it taps it.
DeckCardFactory plainDeckCards();
// The shelf's thumbnail tiles, reporting to the host (which must outlive them); the strip reports what is
// seen and starts the drag-out, so the cards do neither.
DeckCardFactory thumbnailDeckCards(ItemHost& host);
// Brings a card made by a factory up to date with a new look; false when it must be made anew.
bool restyleDeckCard(Node& card, const DeckCardLook& look);

}  // namespace vireko
