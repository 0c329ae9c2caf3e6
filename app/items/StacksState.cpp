/*
 * Takes a snapshot of the shelf model for the stacks view and supplies the callbacks that carry
 * its input back. Most callbacks hold the model or its adapter by reference, so those must outlive
 * them; setVisible alone checks first that its adapter still exists. The two factories make a
 * deck's cards, either plain or with thumbnails, and restyleDeckCard changes a card's look in
 * place so that it needn't be rebuilt.
 */
#include "app/items/StacksState.h"

#include "app/canvas/ShelfStyle.h"
#include "app/items/DragLift.h"
#include "app/items/ThumbnailNode.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/items/Thumbnailer.h"
#include "core/shelf/ShelfModel.h"

#include <QPointer>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace vireko {

bool StacksState::holdsSelection(const Turn& turn) const
{
    // Without a selection no turn can hold it, and the items needn't be searched.
    if (!selectedItemID) return false;
    return std::any_of(turn.items.begin(), turn.items.end(),
                       [&](const ShelfItem& i) { return i.id == *selectedItemID; });
}

bool StacksState::isFanned(const Turn& turn) const
{
    return fan.isFanned(turn.id, int(turn.items.size()), holdsSelection(turn));
}

int StacksState::dotCount(const QList<ShelfItem>& items) const
{
    return int(std::count_if(items.begin(), items.end(), [&](const ShelfItem& i) { return hasDot(i); }));
}

int StacksState::unreadOf(const QString& group) const
{
    // from() stores an entry for each group, zeros included, so a miss means a group that wasn't
    // in the snapshot, and it reads as 0.
    const auto it = unread.find(group);
    return it == unread.end() ? 0 : it->second;
}

StacksState StacksState::from(const ShelfModel& model, std::uint32_t display, Date now)
{
    StacksState s;
    s.groups = model.groups();
    s.collapsed = model.collapsed();
    s.fan = model.fan();
    s.selectedItemID = model.selectedItemID();
    for (const SessionGroup& g : s.groups) {
        s.unread[g.id()] = model.dotCount(g);
        // Goes through every turn, folded ones too, so the work of taking a snapshot grows with
        // the number of items on the shelf.
        for (const Turn& t : g.turns)
            for (const ShelfItem& item : t.items)
                if (model.hasDot(item)) s.dots.insert(item.id);
    }
    s.hoverFrozen = model.hoverFrozen();
    // Only the drawer on the model's open screen counts as open; snapshots for other displays get
    // false.
    s.open = model.openScreen() == display;
    s.display = display;
    s.now = now;
    return s;
}

StacksActions StacksActions::from(ShelfModelAdapter& adapter, std::uint32_t display)
{
    ShelfModel& model = adapter.model();
    StacksActions a;
    a.toggleFold = [&model](const QString& id) { model.toggleFold(id); };
    a.clearSelection = [&model] { model.clearSelection(); };
    a.deleteItems = [&model](const QList<ShelfItem>& items) { model.deleteItems(items); };
    a.deckClicked = [&model](const Turn& turn, const ShelfItem& item, int count) {
        model.deckClicked(turn, item, count);
    };
    // A strip that goes tells the model on the next turn, which may come after the model has gone.
    a.setVisible = [owner = QPointer<ShelfModelAdapter>(&adapter), display](const IdSet& ids) {
        // The model is reached through the adapter at call time, since a captured reference
        // couldn't tell that it has gone. QPointer turns null when the adapter is destroyed, and
        // the call then does nothing.
        if (owner) owner->model().setVisible(ids, QStringLiteral("stacks"), display);
    };
    a.scroll = [&model, display](double delta) { model.scroll(delta, display); };
    a.reveal = [&model, display](double delta) { model.reveal(delta, display); };
    // The returned token is what removeWheel needs later, together with the same display.
    a.addWheel = [&model, display](WheelHandler handler) { return model.addWheel(display, std::move(handler)); };
    a.removeWheel = [&model, display](std::uint64_t token) { model.removeWheel(token, display); };
    a.wheel = [&adapter, display](const WheelEvent& e) {
        // Through the adapter, which turns lines and touchpad deltas into the strip's inputs and ends a
        // touch scroll after a quiet spell (X11 sends no end phase).
        QWheelEvent event(e.position, e.position, e.pixelDelta.toPoint(), e.angleDelta, Qt::NoButton,
                          Qt::NoModifier, e.phase, false);
        // Qt counts event timestamps in milliseconds, so a time of 1.5 becomes 1500. It has to be
        // set before the adapter gets the event.
        event.setTimestamp(quint64(e.time * 1000));
        return adapter.wheel(event, display);
    };
    a.pressDragged = [&model] { model.pressDragged(); };
    a.pointerScrolled = [&model] { model.pointerScrolled(); };
    a.hoveredItem = [&model] { return model.hoveredItem(); };
    // Asks the shared lift rather than the model, so an item lifted outside this view counts too.
    a.isDraggingOut = [] { return DragLift::shared().liftedID().has_value(); };
    a.beginDragOut = [&model](const ShelfItem& item, QSizeF size) {
        model.beginDragOut(item, Size{size.width(), size.height()});
    };
    a.prefetch = [&model](const QList<ShelfItem>& items, QSizeF size) {
        Thumbnailer::shared().prefetch(items, Size{size.width(), size.height()},
                                       [&model](const QString& id) { return model.thumbPath(id); });
    };
    return a;
}

namespace {

// A deck card with a flat fill in place of a thumbnail. Its look can be replaced after it is made,
// while the item and the tap callback stay as given.
class PlainCard final : public Node {
public:
    PlainCard(ShelfItem item, const DeckCardLook& look, std::function<void(int)> onTap)
        : item_(std::move(item)), look_(look), onTap_(std::move(onTap))
    {
        setAccessibleName(item_.title);
        setAccessibleRole(QAccessible::Button);
    }
    void restyle(const DeckCardLook& look)
    {
        look_ = look;
        update();
    }
    const DeckCardLook& look() const { return look_; }
    void paint(QPainter& p) override
    {
        const QRectF card = bounds();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ShelfStyle::cardOutline(), 1));
        p.setBrush(QColor(58, 62, 70));
        // A pen of 1 straddles its path, so the half-unit inset keeps the whole outline within the
        // bounds.
        p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), ShelfStyle::cardCorner, ShelfStyle::cardCorner);
        if (look_.selected) {
            p.setPen(QPen(ShelfStyle::accent(), 2));
            p.setBrush(Qt::NoBrush);
            // The ring's pen is 2 wide, hence an inset of 1, and the corner radius shrinks by 1 so
            // that its curve follows the card's edge.
            p.drawRoundedRect(card.adjusted(1, 1, -1, -1), ShelfStyle::cardCorner - 1, ShelfStyle::cardCorner - 1);
        }
        if (look_.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(ShelfStyle::accent());
            // Leaves 6 above and 6 to the right of the dot: on a card 100 wide it spans 88 to 94.
            p.drawEllipse(QRectF(card.right() - 12, 6, 6, 6));
        }
    }
    bool pressed(const PointerEvent& event) override { return event.button == Qt::LeftButton; }
    void released(const PointerEvent& event) override
    {
        // The click count passed on is always 1, so a double click arrives as two single taps.
        if (contains(event.position) && onTap_) onTap_(1);
    }

private:
    ShelfItem item_;
    DeckCardLook look_;
    std::function<void(int)> onTap_;
};

}  // namespace

DeckCardFactory plainDeckCards()
{
    // The size is ignored, since the card paints to whatever bounds its frame gives it.
    return [](const ShelfItem& item, QSizeF, const DeckCardLook& look, std::function<void(int)> onTap) {
        return std::make_unique<PlainCard>(item, look, std::move(onTap));
    };
}

// The factory keeps only a reference to the host, so the host must outlive it; shelfArrangements()
// sees to that by wrapping the factory in keeping().
DeckCardFactory thumbnailDeckCards(ItemHost& host)
{
    return [&host](const ShelfItem& item, QSizeF size, const DeckCardLook& look,
                   std::function<void(int)> onTap) -> std::unique_ptr<Node> {
        ThumbnailNode::Options options;
        options.selected = look.selected;
        options.dot = look.dot;
        options.showsTitle = false;
        // Visibility and dragging out are switched off on the tile itself; StacksActions has its
        // own calls for both.
        options.tracksVisibility = false;
        options.dragsOut = false;
        options.showsTip = look.showsTip;
        options.display = look.display;
        return std::make_unique<ThumbnailNode>(host, item, size, options, std::move(onTap));
    };
}

// Returns false for any other kind of node and leaves it unchanged, so the caller must then bring
// the card up to date some other way.
bool restyleDeckCard(Node& card, const DeckCardLook& look)
{
    if (auto* plain = dynamic_cast<PlainCard*>(&card)) {
        plain->restyle(look);
        return true;
    }
    if (auto* tile = dynamic_cast<ThumbnailNode*>(&card)) {
        // Only the selection and the dot are carried over. The tip setting and the display stay as
        // they were when the tile was made, unlike a plain card, which takes the whole look.
        tile->setSelected(look.selected);
        tile->setDot(look.dot);
        return true;
    }
    return false;
}

}  // namespace vireko
