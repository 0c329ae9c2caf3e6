// The compare viewer's life: opens its panel beside the drawer, zooming the card out of the clicked
// thumbnail, moves it to new content while open, keeps its versions current, zooms back on close and acts on
// the keys the shelf forwards.
#pragma once

#include "app/compare/ComparePanel.h"
#include "app/compare/ThreadDecoder.h"
#include "core/compare/CompareDecoder.h"
#include "core/compare/CompareState.h"
#include "core/display/ShelfKey.h"
#include "core/shelf/ShelfPorts.h"

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace vireko {

// Every rectangle here is in the y-up screen space of the compare geometry. GUI thread only.
class CompareController : public QObject {
    Q_OBJECT
public:
    // The thumbnail's current frame on screen, or nothing when it is not on screen.
    using SourceFrame = std::function<std::optional<Rect>()>;
    enum class Phase { hidden, opening, zoomingIn, open, closing };

    // The scheduler runs the opening and closing steps, the clock gives the animations their time; both
    // outlive the controller. Without a decoder the controller decodes on threads of its own.
    CompareController(Scheduler& scheduler, const Clock& clock, CompareDecoder* decoder = nullptr,
                      QObject* parent = nullptr);
    ~CompareController() override;

    // Called when the viewer has opened, when it starts to close and when it has closed.
    std::function<void()> onChange;

    // Opens the viewer on the entries (oldest first), or moves an open viewer to them. Nothing happens
    // without a screen or without entries.
    void open(const QString& title, const QList<CompareEntry>& entries, const QScreen* screen,
              const std::optional<Rect>& drawer, SourceFrame source, const QImage& placeholder);
    // The same with the screen's visible frame given directly.
    void open(const QString& title, const QList<CompareEntry>& entries,
              const std::optional<Rect>& visibleFrame, const std::optional<Rect>& drawer, SourceFrame source,
              const QImage& placeholder);
    // New versions of the compared item; ignored unless the viewer is open (not while it closes).
    void update(const QString& title, const QList<CompareEntry>& entries);
    // Zooms back into the thumbnail, or cancels an opening that has not started to zoom.
    void close();
    void handle(ShelfKey key);

    // Opened or zooming in.
    bool isOpen() const;
    // Shown in any way, zooming in and out included.
    bool isPanelVisible() const;
    std::optional<CompareEntry> shownEntry() const { return state_.shownEntry(); }
    // Where the pointer still counts as over the shelf: the drawer, the surface and the strips between.
    QList<Rect> hoverRects(const Rect& drawer) const;

    Phase phase() const;
    CompareState& state() { return state_; }
    const Rect& surface() const { return surface_; }
    // Made on the first opening and kept.
    ComparePanel* panel() const { return panel_.get(); }

private:
    void present();
    void scheduleSettle();
    void finishHide();
    void cancel(Scheduler::Id& id);
    std::optional<Rect> sourceFrame() const;

    Scheduler& scheduler_;
    const Clock& clock_;
    std::unique_ptr<ThreadDecoder> ownDecoder_;
    CompareState state_;
    std::unique_ptr<ComparePanel> panel_;
    Scheduler::Id present_ = 0;
    Scheduler::Id hide_ = 0;
    Scheduler::Id settle_ = 0;
    Rect surface_;
    SourceFrame source_;
};

}  // namespace vireko
