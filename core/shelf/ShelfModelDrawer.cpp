// The shelf model's drawer life, visibility registry and seen marks.
#include "core/shelf/ShelfModel.h"

#include "core/motion/Motion.h"

namespace vireko {

namespace {

// Added to the seen timer so that it fires after, not a hair before, the deadline.
constexpr double timerSlack = 0.001;

}  // namespace

// Asks whether the compare panel is visible, not whether it is open, so the drawer stays busy
// until the panel has left the screen.
bool ShelfModel::isBusy() const
{
    return ports_.dragOut->isActive() || isMenuOpen_ || ports_.preview->isOpen() ||
           ports_.compare->isPanelVisible();
}

// Handles an opening, a move between displays and, with no display, a close. The close resets
// pointer and timing state at once but leaves the selection, fan and dots to tidy, which runs
// after a scaled delay.
void ShelfModel::drawerChanged(std::optional<Display> display)
{
    // Reopening before the delayed tidy has run keeps the selection and the fanned deck.
    cancel(tidyWork_);
    if (display) {
        // Every item unread as the shelf opens keeps its dot for the whole opening; a move between displays
        // keeps the dots it has.
        if (!openScreen_) dotIDs_ = unreadIDs_;
        // Set only after the test above, which needs the old value to tell an opening from a move;
        // warmDrawer then sees the shelf as open.
        assign(openScreen_, display, Field::openScreen);
        warmDrawer(*display);
        toastHoverChanged();
    } else {
        assign(openScreen_, std::optional<Display>(), Field::openScreen);
        toastHoverChanged();
        ports_.tips->reset();
        toastHovered_ = false;
        drawer_.closed(ports_.clock->now());
        scheduleCool();
        seenClock_.reset();
        hoveredItem_.reset();
        hoverFreeze_.reset();
        setHoverFrozen();
        ports_.preview->close();
        ports_.compare->close();
        tidyWork_ = later(Motion::tidyDelay * scale_, [this] { tidy(); });
    }
    updateSeen();
}

void ShelfModel::tidy()
{
    tidyWork_ = 0;
    // A shelf that is open again must keep its selection and dots.
    if (openScreen_) return;
    dotIDs_.clear();
    animate(Animation::none(), [this] {
        if (selectedSessionID_) setSelectedSession(std::nullopt);
        setSelectedItem(std::nullopt);
        if (fan_.clickedOpen) {
            fan_.close();
            notify(Field::fan);
        }
        // Only-new keeps dotted items, so the groups change; otherwise only the count of dots does.
        if (filter_.onlyNew)
            rebuildGroups();
        else
            recount();
    });
}

// Works while the shelf is closed too, since the drawer life is told whether a screen is open. The
// cooling timer is looked at even when the set of displays did not change.
void ShelfModel::warmDrawer(Display display)
{
    if (drawer_.warm(ports_.clock->now(), openScreen_.has_value(), display))
        assign(drawerDisplays_, drawer_.displays(), Field::drawerDisplays);
    scheduleCool();
}

// Keeps at most one timer. A deadline that moves while it is pending is not rescheduled here;
// coolFired checks the drawer again and calls back for the next deadline.
void ShelfModel::scheduleCool()
{
    if (coolTimer_) return;
    const std::optional<double> coolAt = drawer_.coolAt();
    if (!coolAt) return;
    coolTimer_ = later(*coolAt - ports_.clock->now(), [this] { coolFired(); });
}

void ShelfModel::coolFired()
{
    // Cleared first, or scheduleCool below would take the spent timer for a pending one and
    // return.
    coolTimer_ = 0;
    const bool busy = isBusy();
    if (drawer_.check(ports_.clock->now(), busy).isCool())
        assign(drawerDisplays_, std::set<Display>(), Field::drawerDisplays);
    scheduleCool();
}

void ShelfModel::itemAppeared(const QString& id, Display display)
{
    visibility_.appear(id, display);
    updateSeen();
}

void ShelfModel::itemDisappeared(const QString& id, Display display)
{
    visibility_.disappear(id, display);
    updateSeen();
}

void ShelfModel::setVisible(const IdSet& ids, const QString& region, Display display)
{
    if (visibility_.setRegion(region, ids, display)) updateSeen();
}

void ShelfModel::clearVisibility(Display display)
{
    visibility_.clear(display);
}

// Recomputes the seen timing from scratch: drops the old timer, gives the clock the unread items
// now visible on the open display, marks those due and sets a timer for the next deadline. With a
// deadline of 10.0 at time 9.2 it waits 0.801 before scaling of any kind.
void ShelfModel::updateSeen()
{
    cancel(seenTimer_);
    if (!openScreen_) return;
    IdSet timed;
    for (const QString& id : visibility_.visible(openScreen_))
        if (unreadIDs_.contains(id)) timed.insert(id);
    const double now = ports_.clock->now();
    const IdSet due = seenClock_.update(timed, now);
    if (!due.empty()) engine_->markSeen(QStringList(due.begin(), due.end()));
    if (const std::optional<double> deadline = seenClock_.deadline())
        seenTimer_ = later(std::max(0.0, *deadline - now) + timerSlack, [this] {
            seenTimer_ = 0;
            updateSeen();
        });
}

void ShelfModel::setHoverFrozen()
{
    assign(hoverFrozen_, hoverFreeze_.isFrozen(), Field::hoverFrozen);
}

}  // namespace vireko
