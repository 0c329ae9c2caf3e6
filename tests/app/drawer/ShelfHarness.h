// A shelf view on a canvas of its panel's size, with a manual clock and the hooks it calls written down.
#pragma once

#include "app/canvas/Canvas.h"
#include "app/drawer/ShelfView.h"
#include "app/canvas/PainterPath.h"
#include "tests/support/views/DrawerFixture.h"
#include "tests/support/views/ManualTimeline.h"

#include <vector>

namespace vireko::test {

struct ShelfHarness {
    explicit ShelfHarness(const DisplayLayout& layout, DrawerContent::Actions content = {})
        : layout(layout), canvas(time)
    {
        const Rect panel = layout.panelFrame();
        canvas.resize(int(panel.width()), int(panel.height()));
        ShelfViewHooks hooks;
        hooks.setPeeking = [this](bool on, std::uint32_t) { peeking.push_back(on); };
        hooks.peekTapped = [this](std::uint32_t d) { taps.push_back(d); };
        hooks.clearVisibility = [this](std::uint32_t) { ++cleared; };
        hooks.content = std::move(content);
        view = &canvas.root().add<ShelfView>(canvas.driver(), DrawerFixture::display, hooks);
    }
    void advance(double seconds)
    {
        time.advance(seconds);
        canvas.driver().tick();
    }
    // A screen rectangle in the panel's view coordinates.
    QRectF local(const Rect& screen) const
    {
        return toQt(DrawerGeometry::panelLocal(layout.panelFrame())(screen));
    }
    QImage render() { return canvas.render(1); }

    DisplayLayout layout;
    ManualTimeline time{100};
    Canvas canvas;
    ShelfView* view = nullptr;
    std::vector<bool> peeking;
    std::vector<std::uint32_t> taps;
    int cleared = 0;
};

}  // namespace vireko::test
