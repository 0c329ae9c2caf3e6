// The shelf model's routing of keys, presses, folds and the wheel.
#include "core/shelf/ShelfModel.h"

#include "core/motion/Motion.h"

namespace vireko {

// An open compare viewer gets the keys first; only then do they reach the preview, the fan and the
// selection.
void ShelfModel::handle(ShelfKey key)
{
    ports_.tips->refresh();
    if (ports_.compare->isOpen()) {
        const std::optional<ShelfItem> selected = selectedItem();
        const std::optional<CompareEntry> shown = ports_.compare->shownEntry();
        // Space swaps the viewer for the preview only when both a selected item and a shown entry
        // exist; otherwise the viewer handles it like other keys. Both were fetched before the
        // close, so closing cannot lose them.
        if (key == ShelfKey::space && selected && shown) {
            // The preview opens on the version being looked at, under the item's title.
            ports_.compare->close();
            preview(*selected, shown->url);
        } else {
            ports_.compare->handle(key);
        }
        return;
    }
    switch (key) {
        case ShelfKey::space:
            if (ports_.preview->isOpen())
                ports_.preview->close();
            else if (const std::optional<ShelfItem> selected = selectedItem())
                preview(*selected);
            return;
        case ShelfKey::escape: {
            // The fan decides the step on a copy, and only collapseDeck publishes that copy;
            // assign needs the old value intact to notice the change.
            DeckFan fan = fan_;
            switch (fan.escape(ports_.preview->isOpen(), selectedItemID_.has_value())) {
                case DeckFan::EscapeStep::closePreview:
                    ports_.preview->close();
                    break;
                case DeckFan::EscapeStep::clearSelection:
                    setSelectedItem(std::nullopt);
                    break;
                case DeckFan::EscapeStep::collapseDeck:
                    assign(fan_, fan, Field::fan);
                    break;
                case DeckFan::EscapeStep::nothing:
                    break;
            }
            return;
        }
        case ShelfKey::left:
            moveSelection(ShelfSelection::Direction::left);
            return;
        case ShelfKey::right:
            moveSelection(ShelfSelection::Direction::right);
            return;
        case ShelfKey::up:
            moveSelection(ShelfSelection::Direction::up);
            return;
        case ShelfKey::down:
            moveSelection(ShelfSelection::Direction::down);
            return;
        // Does nothing for an item with fewer than two versions; compare itself also turns away
        // items that are not images.
        case ShelfKey::compare:
            if (const std::optional<ShelfItem> selected = selectedItem();
                selected && selected->versionCount() >= 2)
                compare(*selected);
            return;
    }
}

// Moves within the sections that the folds leave selectable, then lets an open preview follow the
// new selection.
void ShelfModel::moveSelection(ShelfSelection::Direction direction)
{
    const ShelfLayoutKind kind = layoutKind();
    const CollapsedSections::Selection selectable = collapsed_.selection(kind, groups_, currentGroup());
    // The rail's column count is the one set through setRailColumns; other layouts take theirs
    // from the selectable sections.
    const int columns = kind == ShelfLayoutKind::rail ? railColumns_ : selectable.columns;
    const std::optional<QString> next =
        ShelfSelection::move(selectedItemID_, direction, selectable.sections, columns);
    // At an edge nothing moves, so the preview is not shown again and the item is not marked
    // viewed again.
    if (!next || next == selectedItemID_) return;
    animate(Animation::none(), [&] { setSelectedItem(next); });
    if (ports_.preview->isOpen())
        if (const std::optional<ShelfItem> selected = selectedItem()) preview(*selected);
}

// Falls back to the notch style while the shelf is closed or when the open display has no layout
// yet, so callers always get a kind.
ShelfLayoutKind ShelfModel::layoutKind() const
{
    if (openScreen_)
        if (const auto it = layouts_.find(*openScreen_); it != layouts_.end())
            return resolve(it->second.style(), layoutChoice_);
    return resolve(DisplayStyle::notch(), layoutChoice_);
}

bool ShelfModel::holdsSelection(const Turn& turn) const
{
    if (!selectedItemID_) return false;
    return std::any_of(turn.items.begin(), turn.items.end(),
                       [this](const ShelfItem& item) { return item.id == *selectedItemID_; });
}

bool ShelfModel::isFanned(const Turn& turn) const
{
    return fan_.isFanned(turn.id, int(turn.items.size()), holdsSelection(turn));
}

// A click that fans the deck out is used up by that; any other goes on to click as an ordinary
// press on the item.
void ShelfModel::deckClicked(const Turn& turn, const ShelfItem& item, int count)
{
    if (!presses_.allowsTap()) return;
    DeckFan fan = fan_;
    const bool fanned = fan.click(turn.id, int(turn.items.size()), holdsSelection(turn));
    assign(fan_, fan, Field::fan);
    if (!fanned) click(item, count);
}

void ShelfModel::clearSelection()
{
    if (presses_.allowsTap()) setSelectedItem(std::nullopt);
}

void ShelfModel::toggleFold(const QString& section)
{
    animate(Motion::itemChange(), [&] {
        CollapsedSections collapsed = collapsed_;
        collapsed.toggle(section);
        assign(collapsed_, collapsed, Field::collapsed);
        // Unfolding stops here; only folding has to tell the fan which turns are now hidden.
        if (!collapsed_.contains(section)) return;
        QStringList turnIDs;
        // The list is filled only when the section is a session; for a folded turn no group
        // matches and the fan gets the section id with an empty list.
        for (const SessionGroup& group : groups_)
            if (group.id() == section) {
                for (const Turn& turn : group.turns)
                    turnIDs.append(turn.id);
                break;
            }
        DeckFan fan = fan_;
        fan.fold(section, turnIDs);
        assign(fan_, fan, Field::fan);
    });
    revalidateSelection();
}

// Each display has one handler, and a later registration replaces the earlier. The token guards
// removal: if a view with token 1 is replaced by one with token 2, a late removeWheel with token 1
// leaves the new handler in place.
ShelfModel::WheelToken ShelfModel::addWheel(Display display, WheelHandler handler)
{
    const WheelToken token = nextWheel_++;
    wheels_[display] = Wheel{token, std::move(handler)};
    return token;
}

void ShelfModel::removeWheel(WheelToken token, Display display)
{
    if (const auto it = wheels_.find(display); it != wheels_.end() && it->second.token == token)
        wheels_.erase(it);
}

// Refuses the event when the shelf is not open on this display or no handler is registered, and in
// both cases leaves hover as it was.
bool ShelfModel::scrollWheel(const ScrollEvent& event, Display display)
{
    ports_.tips->refresh();
    if (openScreen_ != display) return false;
    const auto it = wheels_.find(display);
    if (it == wheels_.end()) return false;
    if (event.freezesHover()) pointerScrolled();
    // The handler may replace itself; call a copy.
    const WheelHandler handler = it->second.handler;
    handler(event.input());
    return true;
}

// Unlike scrollWheel, this freezes hover for every input on the open display, even when no handler
// is registered.
void ShelfModel::send(const StripScroll::Input& input, Display display)
{
    if (openScreen_ != display) return;
    pointerScrolled();
    if (const auto it = wheels_.find(display); it != wheels_.end()) {
        const WheelHandler handler = it->second.handler;
        handler(input);
    }
}

// Records where the pointer rests as the content scrolls; pointerMoved later gives the freeze the
// new position to judge by.
void ShelfModel::pointerScrolled()
{
    hoverFreeze_.scrolled(ports_.pointer->position());
    setHoverFrozen();
}

void ShelfModel::pointerMoved(Point to)
{
    hoverFreeze_.moved(to);
    setHoverFrozen();
}

// The gate hears of the press even while the shelf is closed. On the open display the wheel
// handler gets a press input before the selection is looked at.
void ShelfModel::pressBegan()
{
    presses_.pressBegan();
    if (!openScreen_) return;
    if (const auto it = wheels_.find(*openScreen_); it != wheels_.end()) {
        const WheelHandler handler = it->second.handler;
        handler(StripScroll::Input::press());
    }
    const ShelfLayoutKind kind = layoutKind();
    // Only the rail and the column select on the press itself; other layouts leave it to the
    // click.
    if (kind != ShelfLayoutKind::rail && kind != ShelfLayoutKind::column) return;
    // Only items registered as visible can be hit, and a press that hits none leaves the selection
    // alone.
    const std::optional<QString> hit =
        ports_.anchors->hit(visibility_.visible(openScreen_), *openScreen_, ports_.pointer->position());
    if (hit) setSelectedItem(hit);
}

}  // namespace vireko
