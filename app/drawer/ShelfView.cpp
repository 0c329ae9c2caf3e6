/*
 * Applies one input snapshot at a time to a display's drawer and runs the animations that its
 * changes call for. apply() stores the snapshot, copies its plain values to the drawer and its
 * content, then compares old and new to start or stop a glow pulse, a peek card or a style pulse.
 * These effects run as staged tasks and share the drawer's glow, so the flags pulsing_,
 * stylePulsing_ and peeking_ tell which is under way, and settleGlow() brings the glow and the
 * badge room back to what the current input asks for. Taps and drags on the peek card come back
 * through the drawer's callbacks.
 */
#include "app/drawer/ShelfView.h"

#include "app/canvas/AnimationScope.h"
#include "app/canvas/PainterPath.h"
#include "app/drawer/ShelfTips.h"
#include "core/display/DrawerSize.h"
#include "core/display/ShelfLayoutKind.h"
#include "core/display/StripScroll.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"
#include "core/motion/PulseSchedule.h"

namespace vireko {

std::uint32_t shelfDisplay(const Node& node)
{
    // Starts at the node itself and takes the nearest host above it; 0 means the node is under no
    // host.
    for (const Node* n = &node; n; n = n->parent())
        if (const auto* host = dynamic_cast<const ShelfDisplayNode*>(n)) return host->display();
    return 0;
}

TipCenter* shelfTips(const Node& node)
{
    // The nearest host decides, even when its tips are null; the search does not go on to an outer
    // one.
    for (const Node* n = &node; n; n = n->parent())
        if (const auto* host = dynamic_cast<const ShelfDisplayNode*>(n)) return host->tips;
    return nullptr;
}

void ShelfView::setTips(TipCenter* tips)
{
    host_->tips = tips;
    // The old layer leaves before a new one is added, so the view has at most one. A new layer has
    // no area until the next layout().
    if (tipLayer_) {
        take(*tipLayer_);
        tipLayer_ = nullptr;
    }
    if (tips) tipLayer_ = &add<TipLayer>(drawer_->driver(), *tips, display_);
}

void ShelfDisplayNode::layout()
{
    for (auto& child : children()) child->setFrame(bounds());
}

ShelfView::ShelfView(FrameDriver& driver, std::uint32_t display, ShelfViewHooks hooks)
    : display_(display),
      hooks_(std::move(hooks)),
      flashTask_(driver.timeline()),
      peekTask_(driver.timeline()),
      styleTask_(driver.timeline())
{
    // A header factory given by the caller is kept. The default one applies the current input at
    // once, so that a header built between two calls of apply() does not start out blank.
    if (!hooks_.content.header)
        hooks_.content.header = [this](bool compact, double leading) {
            auto header = std::make_unique<ShelfHeader>(compact, leading, hooks_.header);
            header->apply(headerInput());
            return header;
        };
    drawer_ = &add<DrawerNode>(driver);
    host_ = &drawer_->content().add<ShelfDisplayNode>(display);
    drawer_->onCardTap = [this] { cardTapped(); };
    drawer_->onCardDrag = [this](QPointF t, QPointF p, bool ended) { cardDragged(t, p, ended); };
    setAccessibleRole(QAccessible::Grouping);
    setAccessibleName(accessibilityLabel());
}

double ShelfView::restLevel() const
{
    return Motion::glowOpacity(input_.glowStrength);
}

QString ShelfView::accessibilityLabel() const
{
    if (input_.signalUnread > 0) return QStringLiteral("%1 new items").arg(qint64(input_.signalUnread));
    return QStringLiteral("Vireko shelf");
}

void ShelfView::layout()
{
    // The view fills its parent, and the drawer fills the view.
    if (parent()) setFrame(parent()->bounds());
    drawer_->setFrame(bounds());
    if (tipLayer_ && input_.layout) {
        // Bubbles stay inside the open drawer, and clear of the notch.
        const DisplayLayout& layout = *input_.layout;
        const auto local = DrawerGeometry::panelLocal(layout.panelFrame());
        const Size base = layout.drawerSize(resolve(layout.style(), input_.layoutChoice));
        const double message = input_.pendingMessage ? DrawerSize::messageRoom : 0;
        // Measured from the fully open drawer, with room for a pending message, and not from its
        // current progress, so bubbles are placed the same while it is still opening.
        const QRectF area = toQt(local(layout.drawerRect(base, message)))
                                .adjusted(ShelfMetrics::frameInset, ShelfMetrics::frameInset, -ShelfMetrics::frameInset,
                                          -ShelfMetrics::frameInset);
        std::optional<QRectF> avoid;
        if (layout.style().isNotch()) avoid = toQt(local(layout.collapsedRect()));
        tipLayer_->setFrame(bounds());
        tipLayer_->setArea(area, avoid);
    }

}

void ShelfView::updateDrawer()
{
    DrawerNode& d = *drawer_;
    d.displayLayout = input_.layout;
    // Without a layout the previous base size stays in place.
    if (input_.layout)
        d.base = input_.layout->drawerSize(resolve(input_.layout->style(), input_.layoutChoice));
    d.progress.set(input_.openScreen == display_ ? 1 : 0);
    d.message.set(input_.pendingMessage ? DrawerSize::messageRoom : 0);
    d.sink.set(input_.styleSunk ? 1 : 0);
    d.halo = input_.signal == ArrivalSignal::glow;
    d.count = input_.signalUnread;
    d.rollCount();
    d.pile = input_.pillPile;
    d.restLevel = restLevel();
    d.peeking = peeking_;
    d.peekImages = peekImages_;
    d.peekCount = peekCount_;
    // The rest line's accent copy follows whether it is lit with its own fade.
    const bool pill = input_.layout && input_.layout->style().isPill();
    // A pill is lit by anything unread; other styles also need the glow signal. With 3 unread and
    // the count signal, a pill is lit and a notch is not.
    const bool litNow = input_.signalUnread > 0 && (pill || d.halo);
    {
        // applied_ is still false during the first apply(), so the first state appears without a
        // fade.
        AnimationScope scope(applied_ ? Motion::flashOut() : Animation::none());
        d.lit.set(litNow ? 1 : 0);
    }
    setAccessibleName(accessibilityLabel());
    updateContent();
    update();
}

void ShelfView::updateContent()
{
    // Content exists only while the drawer is built and a layout is known; otherwise it is taken
    // out, and a later call creates it afresh.
    if (!input_.drawerBuilt || !input_.layout) {
        if (content_) {
            host_->take(*content_);
            content_ = nullptr;
        }
        return;
    }
    if (!content_) content_ = &host_->add<DrawerContent>(drawer_->driver(), hooks_.content);
    const DisplayLayout& layout = *input_.layout;
    DrawerContent::Input in;
    in.kind = resolve(layout.style(), input_.layoutChoice);
    in.band = Motion::topBand(layout);
    in.bandTop = ShelfMetrics::bottomLift(layout);
    in.message = input_.pendingMessage ? DrawerSize::messageRoom : 0;
    in.messageOnTop = layout.messageOnTop();
    in.groupsEmpty = input_.groupsEmpty;
    in.empty = input_.empty;
    in.pendingMessage = input_.pendingMessage;
    in.open = input_.openScreen == display_;
    content_->apply(in);
    // Runs after the content's own apply(), so headers which that call created are reached too.
    applyHeaders(*content_);
}

ShelfHeader::Input ShelfView::headerInput() const
{
    ShelfHeader::Input in = input_.header;
    // Without a layout the header counts as capped, like any style other than a pill.
    in.capped = !(input_.layout && input_.layout->style().isPill());
    in.animated = input_.openScreen == display_;
    return in;
}

void ShelfView::applyHeaders(Node& node)
{
    // The search ends at a header and does not look inside it.
    if (auto* header = dynamic_cast<ShelfHeader*>(&node)) {
        header->apply(headerInput());
        return;
    }
    for (auto& child : node.children()) applyHeaders(*child);
}

void ShelfView::apply(const ShelfViewInput& next)
{
    // Copied first, because the helpers below read input_, which already holds the new values
    // while the changes are being compared.
    const ShelfViewInput old = input_;
    input_ = next;
    // The first input sets the scene without animation: radius and core jump, and the ticks are
    // taken as they are, so arrivals from before the view existed start no pulse or peek.
    if (!applied_) {
        const GlowStrength s = input_.glowStrength;
        drawer_->radius.jump(Motion::glowLook(s).radius);
        drawer_->core.jump(Motion::glowLook(s).core);
        updateDrawer();
        // Set after updateDrawer(), which reads it to choose between a fade and none.
        applied_ = true;
        settleGlow(false);
        if (!input_.drawerBuilt && hooks_.clearVisibility) hooks_.clearVisibility(display_);
        return;
    }
    updateDrawer();

    if (next.glowStrength != old.glowStrength) {
        AnimationScope scope(Motion::breathe());
        drawer_->radius.set(Motion::glowLook(next.glowStrength).radius);
        drawer_->core.set(Motion::glowLook(next.glowStrength).core);
    }
    // Reported when the drawer goes from built to not built, not on each later input without one.
    if (next.drawerBuilt != old.drawerBuilt && !next.drawerBuilt && hooks_.clearVisibility)
        hooks_.clearVisibility(display_);
    // The count first, so that an arrival's pulse starts from the badge's new room.
    if (next.signalUnread != old.signalUnread) {
        if (next.signalUnread != 0) {
            {
                AnimationScope scope(Motion::settle());
                drawer_->trailing.set(input_.countBadgeWidth);
            }
            // The glow is raised only from darkness and outside a pulse. Going from 0 to 2 unread
            // lifts it to the rest level; going from 2 to 3 moves just the badge room.
            if (!pulsing_ && drawer_->glow.target() == 0) {
                AnimationScope scope(Motion::breathe());
                drawer_->glow.set(restLevel());
            }
        } else {
            // With nothing unread, a running pulse is stopped first, or its next step would light
            // the glow again.
            flashTask_.cancel();
            pulsing_ = false;
            settleGlow(true);
        }
    }
    // The tick, not the unread count, marks an arrival, so one that leaves the count unchanged is
    // still announced.
    if (next.arrivalTick != old.arrivalTick && input_.signalUnread > 0) {
        if (input_.layout && input_.layout->style().isPill() && input_.showsPillPreview)
            startPeek();
        else
            startPulse();
    }
    if (next.styleSunk != old.styleSunk) {
        if (next.styleSunk) {
            styleTask_.cancel();
            flashTask_.cancel();
            pulsing_ = false;
            stylePulsing_ = false;
            // Must come before the glow is set to 0: endPeek() calls settleGlow(), which would
            // otherwise bring the rest glow back.
            if (peeking_) endPeek();
            AnimationScope scope(Motion::styleLeaveAnimation());
            drawer_->glow.set(0);
            drawer_->highlight.set(0);
        } else {
            settleGlow(true);
        }
    }
    // Comes after the sink handling, which cancels the style task, so a pulse requested by the
    // same input is not lost.
    if (next.stylePulseTick != old.stylePulseTick) startStylePulse();
    if (next.openScreen != old.openScreen && next.openScreen == display_ && peeking_) endPeek();
    // Hovering holds the card by cancelling its end; moving off gives it the linger time from then
    // on.
    if (next.peekHovered != old.peekHovered && peeking_) {
        if (next.peekHovered == display_)
            peekTask_.cancel();
        else
            schedulePeekEnd(Motion::peekLinger);
    }
    if (next.signal != old.signal || next.glowStrength != old.glowStrength) settleGlow(true);
}

void ShelfView::settleGlow(bool animated)
{
    const bool lit = input_.signalUnread > 0;
    const double glow = lit ? restLevel() : 0;
    Animation animation = Animation::none();
    // The first apply() passes false and gets no animation. Otherwise going dark has its own fade,
    // and a lit glow settles or breathes by the signal.
    if (animated) {
        if (!lit)
            animation = Motion::flashOut();
        else if (input_.signal == ArrivalSignal::count)
            animation = Motion::settle();
        else
            animation = Motion::breathe();
    }
    AnimationScope scope(animation);
    drawer_->glow.set(glow);
    drawer_->trailing.set(input_.countBadgeWidth);
}

void ShelfView::startPulse()
{
    // An arrival during a pulse does not restart it, and a style pulse takes precedence.
    if (input_.signalUnread <= 0 || pulsing_ || stylePulsing_) return;
    flashTask_.cancel();
    // With reduced motion the glow goes to its rest state without pulsing.
    if (Motion::reduceMotion()) {
        settleGlow(true);
        return;
    }
    const bool count = input_.signal == ArrivalSignal::count;
    const double rest = restLevel();
    // The count signal widens the badge room for a moment instead of pulsing: peekHold is added
    // now, held for peekStep, and removed when the task finishes.
    if (count) {
        AnimationScope scope(Motion::settle());
        drawer_->trailing.set(input_.countBadgeWidth + Motion::peekHold);
        drawer_->glow.set(rest);
    }
    const int pulses = count ? 1 : input_.glowPulses;
    pulsing_ = true;
    std::vector<StagedTask::Step> steps;
    if (count) {
        steps.push_back({{}, Motion::peekStep});
    } else {
        for (PulseSchedule::Step step : PulseSchedule::steps(pulses)) {
            const auto [animation, seconds] = Motion::pulseStep(step);
            // Levels are worked out from the rest level at the start; the finishing callback reads
            // it again, so a strength changed during the pulse holds at the end.
            const double level = PulseSchedule::level(step, rest);
            steps.push_back({[this, animation, level] {
                                 AnimationScope scope(animation);
                                 drawer_->glow.set(level);
                             },
                             seconds});
        }
    }
    // The first callback returns the glow and badge room to rest and ends the pulse. The second
    // clears the flag alone and leaves the glow where it is.
    flashTask_.start(
        std::move(steps),
        [this, count] {
            {
                AnimationScope scope(count ? Motion::settle() : Motion::breathe());
                drawer_->glow.set(input_.signalUnread > 0 ? restLevel() : 0);
                drawer_->trailing.set(input_.countBadgeWidth);
            }
            pulsing_ = false;
        },
        [this] { pulsing_ = false; });
}

void ShelfView::startStylePulse()
{
    // Shared by the rise and fall steps, so that the fall undoes the track the rise chose, even if
    // the unread count changes in between.
    auto lit = std::make_shared<bool>(false);
    styleTask_.start(
        {{{}, Motion::pulseLead},
         {[this, lit] {
              *lit = input_.signalUnread > 0 && input_.signal == ArrivalSignal::glow;
              flashTask_.cancel();
              stylePulsing_ = true;
              AnimationScope scope(Motion::pulseRiseAnimation());
              if (*lit)
                  drawer_->glow.set(1.0);
              else
                  drawer_->highlight.set(1.0);
          },
          Motion::pulseRise},
         {[this, lit] {
              AnimationScope scope(Motion::pulseFallAnimation());
              if (*lit) drawer_->glow.set(restLevel());
              // Cleared in both cases; it changes nothing when the glow was the one raised.
              drawer_->highlight.set(0);
          },
          Motion::pulseFall}},
        [this] {
            stylePulsing_ = false;
            // Brings the glow in line with any input that changed while the pulse held it.
            settleGlow(true);
        });
}

void ShelfView::startPeek()
{
    // The pile draws at most its front card and one behind it: only that many images are kept, newest first.
    constexpr std::size_t kept = Motion::peekBehind + 1;
    std::vector<std::optional<QImage>> images;
    for (std::size_t i = 0; i < input_.arrivalThumbnails.size() && images.size() < kept; ++i) {
        QImage image(input_.arrivalThumbnails[i]);
        // A picture that cannot be loaded still takes its place as an empty entry, so the pile
        // keeps its order.
        images.push_back(image.isNull() ? std::nullopt : std::optional<QImage>(std::move(image)));
    }
    // Images of a running peek fill the places left. With room for two, one new image is followed
    // by the newest older one, while two new ones push out both older.
    if (peeking_)
        for (const auto& older : peekImages_) {
            if (images.size() >= kept) break;
            images.push_back(older);
        }
    peekImages_ = std::move(images);
    // Adds up during a running peek: 3 arrivals on top of 2 show 5, while a fresh peek starts at
    // 3. peeking_ must therefore still hold its old value here.
    peekCount_ = (peeking_ ? peekCount_ : 0) + input_.arrivalCount;
    peekTask_.cancel();
    peeking_ = true;
    // Passed on directly, since updateDrawer() has already run for this input.
    drawer_->peeking = true;
    drawer_->peekImages = peekImages_;
    drawer_->peekCount = peekCount_;
    {
        AnimationScope scope(Motion::softSpring());
        drawer_->peek.set(1);
    }
    if (hooks_.setPeeking) hooks_.setPeeking(true, display_);
    // Under the pointer no end is scheduled; apply() does that when the hover moves away.
    if (input_.peekHovered != display_) schedulePeekEnd(Motion::peekSpacing);
}

void ShelfView::schedulePeekEnd(double seconds)
{
    peekTask_.start({{{}, seconds}}, [this] { endPeek(); });
}

void ShelfView::endPeek()
{
    // The peek may end early, by a drag or by opening the drawer, with its timed end still
    // waiting.
    peekTask_.cancel();
    peeking_ = false;
    drawer_->peeking = false;
    {
        AnimationScope scope(Motion::fadeOut());
        // Images and count are left in place, so the card keeps its picture while it fades; the
        // next startPeek() ignores them because peeking_ is false.
        drawer_->peek.set(0);
        drawer_->cardDrag.set(0);
    }
    if (hooks_.setPeeking) hooks_.setPeeking(false, display_);
    settleGlow(true);
}

void ShelfView::cardTapped()
{
    if (hooks_.peekTapped) hooks_.peekTapped(display_);
}

void ShelfView::cardDragged(QPointF translation, QPointF predicted, bool ended)
{
    if (!input_.layout) return;
    const DisplayStylePosition position = input_.layout->style().position();
    // Unit vector towards the display edge the shelf sits on. For the top it is (0, -1), so a drag
    // of (5, -30) measures 30 along it, and a drag downwards is negative.
    QPointF axis;
    switch (position) {
        case DisplayStylePosition::left:
            axis = {-1, 0};
            break;
        case DisplayStylePosition::top:
            axis = {0, -1};
            break;
        case DisplayStylePosition::right:
            axis = {1, 0};
            break;
        case DisplayStylePosition::bottom:
            axis = {0, 1};
            break;
    }
    auto along = [&](QPointF v) { return v.x() * axis.x() + v.y() * axis.y(); };
    const double d = along(translation);
    if (!ended) {
        const Rect card = input_.layout->peekCardRect();
        const double extent = isSide(position) ? card.width() : card.height();
        // Towards the edge the card follows the pointer one to one; away from it the rubber band
        // resists, scaled to the card's size along that axis. Jumping avoids lagging behind the
        // pointer.
        drawer_->cardDrag.jump(d >= 0 ? d : -RubberBand::band(-d, extent, Motion::rubberBand));
        return;
    }
    // The predicted end counts as well, so a short quick flick can dismiss the card: 10 dragged
    // with 80 predicted is judged as 80.
    const double m = std::max(d, along(predicted));
    if (m > Motion::cardPull) {
        endPeek();
        return;
    }
    // Not pulled far enough, so the card springs back and the peek goes on.
    AnimationScope scope(Motion::softSpring());
    drawer_->cardDrag.set(0);
}

}  // namespace vireko
