// Holds a vertical scroll view at its top while nobody has scrolled it, so that items arriving at the top
// are seen, and lets go at the user's first scroll. The turn grid's pin: it is set again when the drawer
// closes or the session changes, and a selected item releases it so that the item can be scrolled to.
#pragma once

namespace vireko {

class ScrollTopPin {
public:
    // Offsets within this distance of the top count as at the top.
    static constexpr double tolerance = 0.5;

    bool pinned() const { return pinned_; }
    // The pin rule: answers true when the view is to go back to its top now, which happens only when the
    // pin goes from off to on.
    bool setPinned(bool pinned);
    // Where a pinned view rests after its content or size changed (0: the top); an unpinned view, or one
    // already within the tolerance, stays at `offset`.
    double hold(double offset) const;
    // A wheel event over the view: a vertical step, or a gesture that begins (even with no vertical
    // delta), unpins. Answers true when this event ended the pin; the scroll itself goes on as usual.
    bool wheel(double deltaY, bool gestureBegan, bool inside);

    // The grid's own transitions; each answers whether the view is to go back to its top now.
    bool selectionChanged(bool toAnItem) { return toAnItem ? setPinned(false) : false; }
    bool drawerChanged(bool open) { return open ? false : setPinned(true); }
    bool groupChanged() { return setPinned(true); }

private:
    bool pinned_ = true;
};

}  // namespace vireko
