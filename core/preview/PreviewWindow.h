// What the preview controller asks of the preview window and of the shelf's panels; the application
// implements both on its windows, tests with fakes.
#pragma once

#include "core/display/Geometry.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

namespace vireko {

// The preview window. Frames are in y-up screen space. It tells the controller of its resizes, of the start
// and the end of any close (its own close button included) and of key presses (PreviewController).
class PreviewWindow {
public:
    virtual ~PreviewWindow() = default;
    // Shown and not closing.
    virtual bool isVisible() const = 0;
    // While the user drags one of its edges.
    virtual bool inLiveResize() const = 0;
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // The visible frame of a display's screen (the first screen for none); nothing when there is no screen.
    virtual std::optional<Rect> visibleFrame(std::optional<std::uint32_t> display) const = 0;
    // Shows the file under its title; the window takes the size that suits the content.
    virtual void load(const QUrl& file, const QString& title) = 0;
    // Shows the window in front, with the keyboard, zooming out of `from` with the picture when both are
    // given.
    virtual void present(std::optional<Rect> from, const QString& picturePath) = 0;
    // Puts the window above the shelf's panels again.
    virtual void raiseAboveShelf() = 0;
    // Zooms back into `to` (or just fades without it) and hides.
    virtual void dismiss(std::optional<Rect> to) = 0;
};

// The shelf's panels, lowered below the preview while it zooms in or out.
class ShelfPanelStack {
public:
    using Panel = std::uint64_t;
    virtual ~ShelfPanelStack() = default;
    virtual std::vector<Panel> panels() const = 0;
    virtual void lower(Panel panel) = 0;
    // Back to the shelf's own level; a panel that is gone is skipped.
    virtual void restore(Panel panel) = 0;
};

}  // namespace vireko
