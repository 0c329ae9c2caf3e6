// The compare viewer's window: frameless, above the shelf's panels, never focused, so the shelf keeps the
// keyboard; its one child is the card view, which fills it.
#pragma once

#include "app/compare/CompareView.h"
#include "core/display/Geometry.h"

#include <QWidget>

namespace vireko {

class ComparePanel : public QWidget {
    Q_OBJECT
public:
    ComparePanel(CompareState& state, CompareView::Clock now);

    CompareView& view() { return *view_; }
    // The frame in the y-up screen space of the compare geometry.
    void setFrame(const Rect& frame);
    Rect frame() const;
    // Raised over our other windows and shown without taking focus.
    void orderFront();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CompareView* view_;
};

}  // namespace vireko
