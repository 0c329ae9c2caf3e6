/*
 * Runs the compare viewer through timed steps: open() fills the state, places an invisible panel
 * and leaves the zoom to a timer, present() starts it, and a settle step then shrinks the window
 * and lets the mouse in. close() zooms back and hides the panel afterwards. The timer ids double
 * as flags for what is pending, so each step clears its own as it runs. The view animates by
 * listening to the state, so frame and zoom are set before presented changes.
 */
#include "app/compare/CompareController.h"

#include "app/canvas/AnimationScope.h"
#include "app/compare/CompareCanvas.h"
#include "app/platform/ScreenSpace.h"
#include "core/compare/CompareGeometry.h"
#include "core/compare/CompareNavigation.h"
#include "core/motion/Motion.h"

#include <QPointer>
#include <QScreen>

namespace vireko {

// ownDecoder_ is filled only when no decoder is passed in. It is declared before state_, which is
// given the raw pointer, and panel_ comes after both, so on destruction the panel goes first, then
// the state, then the decoder.
CompareController::CompareController(Scheduler& scheduler, const Clock& clock, CompareDecoder* decoder,
                                     QObject* parent)
    : QObject(parent),
      scheduler_(scheduler),
      clock_(clock),
      ownDecoder_(decoder ? nullptr : std::make_unique<ThreadDecoder>()),
      state_(decoder ? decoder : ownDecoder_.get())
{
}

CompareController::~CompareController()
{
    cancel(present_);
    cancel(hide_);
    cancel(settle_);
    state_.cancelLoading();
}

// 0 stands for no pending step; clearing the id matters because phase() and close() read it as a
// flag.
void CompareController::cancel(Scheduler::Id& id)
{
    if (id != 0) scheduler_.cancel(id);
    id = 0;
}

bool CompareController::isPanelVisible() const
{
    return panel_ && panel_->isVisible();
}

bool CompareController::isOpen() const
{
    return state_.presented() && isPanelVisible();
}

// Visible but not presented is either end of the zoom: a pending hide timer tells closing from
// opening. Once presented, the mouse stays ignored until the settle step, which marks the end of
// zooming in.
CompareController::Phase CompareController::phase() const
{
    if (!isPanelVisible()) return Phase::hidden;
    if (!state_.presented()) return hide_ != 0 ? Phase::closing : Phase::opening;
    return panel_->view().ignoresMouse() ? Phase::zoomingIn : Phase::open;
}

std::optional<Rect> CompareController::sourceFrame() const
{
    if (!source_) return std::nullopt;
    return source_();
}

void CompareController::open(const QString& title, const QList<CompareEntry>& entries, const QScreen* screen,
                             const std::optional<Rect>& drawer, SourceFrame source, const QImage& placeholder)
{
    open(title, entries, screen ? std::optional(ScreenSpace::visibleFrame(*screen)) : std::nullopt, drawer,
         std::move(source), placeholder);
}

void CompareController::open(const QString& title, const QList<CompareEntry>& entries,
                             const std::optional<Rect>& visibleFrame, const std::optional<Rect>& drawer,
                             SourceFrame source, const QImage& placeholder)
{
    if (!visibleFrame || entries.isEmpty()) return;
    cancel(present_);
    cancel(hide_);
    cancel(settle_);
    // A viewer that is zooming out is no longer presented, so it counts as not shown and goes
    // through a whole new opening.
    const bool wasShown = isOpen();

    surface_ = CompareGeometry::surface(*visibleFrame, drawer);
    source_ = std::move(source);
    state_.setTitle(title);
    state_.surface = surface_.size;
    QPointer<CompareController> self(this);
    state_.onClose = [self] {
        if (self) self->close();
    };
    state_.setMode(CompareMode::step);
    state_.setWipe(0.5);
    const std::optional<CompareImage> thumb =
        placeholder.isNull() ? std::nullopt : std::optional(CompareCanvas::fromQImage(placeholder));
    state_.load(entries, thumb, 2 * std::max(surface_.size.width, surface_.size.height));

    if (!panel_) panel_ = std::make_unique<ComparePanel>(state_, [this] { return clock_.now(); });

    if (!wasShown) {
        state_.setPresented(false);
        // An opening while the card shrinks starts again from the new thumbnail.
        panel_->view().jumpToPresentation();
        panel_->view().setIgnoresMouse(true);
        const auto thumbnail = sourceFrame();
        state_.zoom = CompareGeometry::zoom(thumbnail, surface_);
        // The view centres the card in its window, so this frame must share its centre with the
        // rest frame used later, or the card would jump when it settles.
        panel_->setFrame(CompareGeometry::reach(surface_, thumbnail));
        panel_->view().setPanelAlpha(0);
    } else {
        // Already open: jump to the new place without zooming.
        panel_->setFrame(CompareGeometry::restFrame(surface_));
        panel_->view().setIgnoresMouse(false);
    }
    panel_->orderFront();
    panel_->view().repaint();
    present_ = scheduler_.after(Motion::compareOpenDelay(), [this] { present(); });
}

void CompareController::present()
{
    present_ = 0;
    if (!panel_) return;
    panel_->view().setPanelAlpha(1);
    {
        // The view picks up the animation from the current scope while it handles this change, so
        // the scope has to live around setPresented().
        const AnimationScope zoom(Motion::compareOpen());
        state_.setPresented(true);
    }
    if (onChange) onChange();
    scheduleSettle();
}

void CompareController::scheduleSettle()
{
    cancel(settle_);
    settle_ = scheduler_.after(Motion::compareSettle() + Motion::compareSettleDelay(), [this] {
        settle_ = 0;
        if (!state_.presented() || !panel_) return;
        panel_->setFrame(CompareGeometry::restFrame(surface_));
        panel_->view().setIgnoresMouse(false);
    });
}

void CompareController::update(const QString& title, const QList<CompareEntry>& entries)
{
    if (!state_.presented() || !isPanelVisible()) return;
    state_.update(title, entries);
}

void CompareController::close()
{
    // Noted before the cancel clears the id. A second close() during the zoom out finds no opening
    // pending and nothing presented, and leaves the running hide timer alone.
    const bool wasPending = present_ != 0;
    cancel(present_);
    if (state_.presented() && isPanelVisible()) {
        cancel(settle_);
        // The thumbnail may have moved since the opening.
        const auto thumbnail = sourceFrame();
        state_.zoom = CompareGeometry::zoom(thumbnail, surface_);
        panel_->view().setIgnoresMouse(true);
        // The window changes to the larger reach before the shrink starts, giving the card room to
        // travel back.
        panel_->setFrame(CompareGeometry::reach(surface_, thumbnail));
        {
            const AnimationScope shrink(Motion::compareClose());
            state_.setPresented(false);
        }
        state_.cancelLoading();
        if (onChange) onChange();
        cancel(hide_);
        hide_ = scheduler_.after(Motion::compareCloseDuration(), [this] {
            hide_ = 0;
            if (!state_.presented()) finishHide();
        });
    } else if (wasPending && !state_.presented()) {
        finishHide();
    }
}

// Hides before clearing, so the emptied card is not seen, and reports last, when phase() already
// says hidden. The panel itself is kept for the next opening.
void CompareController::finishHide()
{
    state_.cancelLoading();
    if (panel_) panel_->hide();
    state_.clear();
    if (onChange) onChange();
}

void CompareController::handle(ShelfKey key)
{
    switch (key) {
        case ShelfKey::space:
        case ShelfKey::escape:
        case ShelfKey::compare:
            close();
            break;
        case ShelfKey::left:
            state_.step(-1);
            break;
        case ShelfKey::right:
            state_.step(+1);
            break;
        case ShelfKey::up:
            state_.setMode(CompareNavigation::cycle(state_.mode(), -1));
            break;
        case ShelfKey::down:
            state_.setMode(CompareNavigation::cycle(state_.mode(), +1));
            break;
    }
}

QList<Rect> CompareController::hoverRects(const Rect& drawer) const
{
    if (!isPanelVisible()) return {};
    return CompareGeometry::bridge(drawer, surface_);
}

}  // namespace vireko
