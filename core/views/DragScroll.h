// The scrolling of a turn-stacks strip by drags and by the wheel, as a plain value: it owns the strip's
// StripScroll, the size of the content and of the viewport and the drag in progress, and answers every
// input with what the strip view is to do: the move to show, the visible span to report, the press that
// stopped being a tap, and the drag that leaves the strip carrying a card.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/StripScroll.h"
#include "core/model/ClosedRange.h"

#include <QString>
#include <optional>

namespace vireko {

namespace DragRule {
// A translation scrolls when it goes at least as far along the axis as across it (45 degrees scrolls).
bool scrolls(Point translation, bool vertical);
}  // namespace DragRule

class DragScroll {
public:
    struct Effects {
        // The move to show, in order: a release before a drag-out, or the move an input asked for.
        std::optional<StripScroll::Move> move;
        std::optional<ClosedRange<double>> range;
        bool pressDragged = false;
        bool pointerScrolled = false;
        // The card to lift out of the shelf, and how far the pointer moved from it since the drag began.
        std::optional<QString> dragOut;
        Size relative;
    };

    // `settleDuration` is the scaled length of a settle after a release.
    DragScroll(bool vertical, double settleDuration);

    bool vertical() const { return vertical_; }
    const StripScroll& scroll() const { return scroll_; }
    // The offset the view shows at rest: the target of the last move shown.
    double offset() const { return offset_; }
    double contentLength() const { return contentLength_; }
    Size viewport() const { return viewport_; }
    bool scrolling() const { return scrolling_; }
    bool dragging() const { return start_.has_value(); }
    double maxOffset() const;
    StripScroll::Limits limits() const;
    // The content fades out over the last 18 pt towards an end beyond which more than 1 pt lies hidden.
    bool fadesStart() const { return offset_ > 1; }
    bool fadesEnd() const { return offset_ < maxOffset() - 1; }
    // The visible span in content coordinates for an offset (the shown one by default); not cut at the
    // content's end.
    ClosedRange<double> range(std::optional<double> at = std::nullopt) const;

    Effects appeared(Size viewport);
    Effects contentLengthChanged(double length);
    Effects viewportChanged(Size viewport);
    Effects wheel(const StripScroll::Input& input, double now);

    // A drag past the threshold: `translation` since the press, `location` in the viewport's coordinates;
    // `hovered` is the item under the pointer, read at the drag's first change; `draggingOut` whether a
    // drag-out already runs.
    Effects dragChanged(Point translation, Point location, const std::optional<QString>& hovered,
                        bool draggingOut, double now);
    // The release: `ahead` is how much further the drag's momentum would carry the pointer.
    Effects dragEnded(Point ahead, double now);
    // The gesture is over, whether it ended or was taken away.
    void dragReset();

private:
    struct Start {
        double origin = 0;
        bool scrolls = false;
        std::optional<QString> item;
    };
    double along(Point p) const { return vertical_ ? p.y : p.x; }
    double across(Point p) const { return vertical_ ? p.x : p.y; }
    Effects show(const StripScroll::Move& move);
    Effects refit();

    bool vertical_ = false;
    double settleDuration_ = 0;
    StripScroll scroll_;
    double offset_ = 0;
    double contentLength_ = 0;
    Size viewport_;
    std::optional<Start> start_;
    bool scrolling_ = false;
};

}  // namespace vireko
