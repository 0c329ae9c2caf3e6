/*
 * Draws the whole compare card in one widget and turns mouse input into changes of the shared
 * state. Changes come back through stateChanged(), which refreshes cached pictures, starts
 * animations and asks for a repaint; a timer repaints while anything still moves. Painting and hit
 * testing both call layout(), in card coordinates, and cardTransform() maps these to the widget,
 * so pointer positions pass through toCard() before they are compared with a rectangle. Buttons
 * act on release, while the strip and the wipe divider follow the pointer from the press on.
 */
#include "app/compare/CompareView.h"

#include "app/canvas/AnimationScope.h"
#include "app/canvas/BlurredShape.h"
#include "app/canvas/ShelfStyle.h"
#include "app/compare/CompareAccessible.h"
#include "core/compare/CompareNavigation.h"
#include "core/compare/CompareStrip.h"
#include "core/compare/CompareText.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace vireko {

namespace {

constexpr double cardShadowRadius = 22;
constexpr double cardShadowDrop = 10;

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

double lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

}  // namespace

// The state may already hold entries and pictures whose change signals came before this view
// existed, so they are read here and the animated values start at rest on them.
CompareView::CompareView(CompareState& state, Clock now, QWidget* parent)
    : QWidget(parent), state_(state), now_(std::move(now)), today_([] { return Date::now(); })
{
    CompareAccessible::install();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, [this] {
        // Repainting before the check gives one more frame after the last animation ends, so the
        // card is drawn at its final values.
        update();
        if (!isAnimating()) frames_.stop();
    });
    connect(&state_, &CompareState::changed, this, &CompareView::stateChanged);
    pictures_.sync(state_.images());
    const double p = state_.presented() ? 1 : 0;
    presence_.set(p);
    chrome_.set(p);
    shownIndex_ = dotsFrom_ = state_.index();
}

// The argument is a bit mask, so one signal can report several changes. All animations started
// here share one reading of the clock and run in step.
void CompareView::stateChanged(int fields)
{
    const double now = now_();
    if (fields & CompareState::imagesField) pictures_.sync(state_.images());
    // The difference picture depends on the pair and its pixels, not on the mode or the wipe
    // position. A change of size is noticed in paintCanvas() instead.
    if (fields & (CompareState::imagesField | CompareState::entriesField | CompareState::indexField))
        differenceValid_ = false;
    if (fields & CompareState::presentedField) {
        const double target = state_.presented() ? 1 : 0;
        // The zoom takes the animation of the scope around the caller's setPresented(), while the
        // header and footer fade with timings of their own for each direction.
        presence_.animate(target, AnimationScope::current().value_or(Animation::none()), now);
        chrome_.animate(target, state_.presented() ? Motion::compareChromeIn() : Motion::compareChromeFast(),
                        now);
    }
    if (fields & CompareState::indexField) {
        // The dot of the version shown before shrinks while the new one grows.
        dotsFrom_ = shownIndex_;
        shownIndex_ = state_.index();
        dots_.set(0);
        dots_.animate(1, Motion::compareMode(), now);
    }
    if (fields & CompareState::modeField) {
        const Layout l = layout();
        const int m = rawValue(state_.mode());
        // Both x and width move, because the chips are as wide as their titles.
        highlightX_.animate(l.chips[size_t(m)].x(), Motion::compareMode(), now);
        highlightW_.animate(l.chips[size_t(m)].width(), Motion::compareMode(), now);
    }
    animateFrames();
    update();
}

// Ends a running zoom and fade at once, so that a new opening starts from the state's present
// value and not from halfway through a shrink.
void CompareView::jumpToPresentation()
{
    const double p = state_.presented() ? 1 : 0;
    presence_.set(p);
    chrome_.set(p);
    update();
}

void CompareView::animateFrames()
{
    // Starting an active QTimer again would restart its interval, and a quick run of changes could
    // then keep putting off the next frame.
    if (isAnimating() && !frames_.isActive()) frames_.start();
}

bool CompareView::isAnimating() const
{
    const double now = now_();
    return presence_.isAnimating(now) || chrome_.isAnimating(now) || dots_.isAnimating(now) ||
           highlightX_.isAnimating(now) || highlightW_.isAnimating(now);
}

void CompareView::setPanelAlpha(double alpha)
{
    if (panelAlpha_ == alpha) return;
    panelAlpha_ = alpha;
    update();
}

// Works inwards from both ends: the header from the top, the footer from the bottom, and the
// canvas takes what is left. Widths and heights that could turn negative on a small surface are
// held at 0. The result depends on the prompt of the shown version, so it is computed afresh for
// each paint and mouse event and not stored.
CompareView::Layout CompareView::layout() const
{
    using namespace ShelfMetrics;
    Layout l;
    const Size s = state_.surface;
    l.card = QRectF(0, 0, s.width, s.height);

    // Header: title over the version label, the close button at the right.
    const double titleH = lineHeight(ShelfStyle::titleFont());
    const double labelH = lineHeight(ShelfStyle::smallFont());
    // The header is as high as the taller of the button and the text: with lines of 16 and 14 and
    // the gap of 2, the text needs 32.
    const double headerContent = std::max(iconButtonSize, titleH + 2 + labelH);
    const double side = compareSide;
    l.close = QRectF(s.width - side - iconButtonSize, compareTop, iconButtonSize, iconButtonSize);
    const double textWidth = std::max(0.0, l.close.x() - 12 - side);
    l.title = QRectF(side, compareTop, textWidth, titleH);
    l.label = QRectF(side, compareTop + titleH + 2, textWidth, labelH);
    const double headerBottom = compareTop + headerContent + compareGap;

    // Footer from the bottom up: the info row, then the strip above it.
    const double captionH = lineHeight(ShelfStyle::captionFont());
    const bool hasPrompt = !CompareText::promptLine(state_.entries(), state_.index()).isEmpty();
    const double pickerH = compareChipHeight + 2 * comparePickerInset;
    // The first text line of the prompt block sits on the baseline of the mode titles.
    const double blockTop = comparePickerInset + (compareChipHeight - captionH) / 2;
    // With caption and detail lines of 14 each, the block is 30 high with a prompt and 14 without.
    // The row below takes the taller of the block and the picker.
    const double blockH = (hasPrompt ? captionH + 2 : 0) + labelH;
    const double rowH = std::max(pickerH, blockTop + blockH);
    const double rowTop = s.height - compareBottom - rowH;
    l.strip = QRectF(side, rowTop - compareSpacing - CompareStrip::height, std::max(0.0, s.width - 2 * side),
                     CompareStrip::height);
    const double footerTop = l.strip.y() - compareBarSide;

    // Mode picker at the right of the info row.
    const QFontMetricsF caption(ShelfStyle::captionFont());
    double x = 0;
    std::array<double, 3> widths{};
    for (size_t i = 0; i < allCompareModes.size(); ++i) {
        // The extra 24 leaves 12 on each side of a centred title.
        widths[i] = caption.horizontalAdvance(title(allCompareModes[i])) + 24;
        x += widths[i];
    }
    // Three chips have two gaps of 2 between them, plus the inset at both ends: widths of 60, 60
    // and 90 give 214 and twice the inset.
    const double pickerW = x + 2 * 2 + 2 * comparePickerInset;
    l.picker = QRectF(s.width - side - pickerW, rowTop, pickerW, pickerH);
    double cx = l.picker.x() + comparePickerInset;
    for (size_t i = 0; i < l.chips.size(); ++i) {
        l.chips[i] = QRectF(cx, rowTop + comparePickerInset, widths[i], compareChipHeight);
        cx += widths[i] + 2;
    }
    const double blockW = std::max(0.0, l.picker.x() - 12 - side);
    const double promptTop = rowTop + blockTop;
    l.prompt = hasPrompt ? QRectF(side, promptTop, blockW, captionH) : QRectF(side, promptTop, blockW, 0);
    // Without a prompt the details move up into its place.
    l.details = QRectF(side, promptTop + (hasPrompt ? captionH + 2 : 0), blockW, labelH);

    l.canvas = QRectF(side, headerBottom, std::max(0.0, s.width - 2 * side),
                      std::max(0.0, footerTop - headerBottom));
    return l;
}

// Blends between the thumbnail (presence 0) and the resting card (1). With a zoom scale of 0.2 and
// an offset of 100, presence 0.5 gives a scale of 0.6 and an offset of 50. The clamp leaves room
// for an animation to overshoot but bounds it. With reduced motion the card keeps its full size
// and place, and paintEvent() fades it instead.
QTransform CompareView::cardTransform() const
{
    const double p = std::clamp(presence_.value(now_()), -0.5, 1.5);
    const bool zooms = !Motion::reduceMotion();
    const double scale = zooms ? state_.zoom.scale + (1 - state_.zoom.scale) * p : 1;
    const QPointF offset =
        zooms ? QPointF(state_.zoom.offset.width, state_.zoom.offset.height) * (1 - p) : QPointF();
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + offset;
    QTransform t;
    // The steps apply to a point from last to first: the card's middle goes to the origin, is
    // scaled there and then moves to its place, so the card scales about its own centre.
    t.translate(centre.x(), centre.y());
    t.scale(scale, scale);
    t.translate(-state_.surface.width / 2, -state_.surface.height / 2);
    return t;
}

QPointF CompareView::toCard(const QPointF& widgetPoint) const
{
    return cardTransform().inverted().map(widgetPoint);
}

void CompareView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode writes the transparent pixels over the old ones and so erases the last frame;
    // with SourceOver, filling with transparent would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (panelAlpha_ <= 0 || state_.surface.width <= 0 || state_.surface.height <= 0) return;
    const double now = now_();
    // Opacity cannot overshoot, so the range is tighter here than in cardTransform().
    const double presence = std::clamp(presence_.value(now), 0.0, 1.0);
    double opacity = panelAlpha_;
    if (Motion::reduceMotion()) opacity *= presence;
    if (opacity <= 0) return;
    p.setOpacity(opacity);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(cardTransform());
    paintCard(p, layout(), now);
}

void CompareView::paintCard(QPainter& p, const Layout& l, double now)
{
    const double corner = ShelfMetrics::compareInset;
    BlurredShape::paintRoundedShadow(p, l.card.translated(0, cardShadowDrop), corner, cardShadowRadius,
                                     ShelfStyle::black(0.5));

    p.setPen(Qt::NoPen);
    p.setBrush(ShelfStyle::compareBackground());
    p.drawPath(rounded(l.card, corner));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ShelfStyle::compareFill(), 1));
    // A pen 1 wide straddles its path, so the path is moved in by half to keep the line inside the
    // card, and the radius shrinks by the same half to stay parallel to the edge.
    p.drawPath(rounded(l.card.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5));

    paintCanvas(p, l);
    const double chrome = std::clamp(chrome_.value(now), 0.0, 1.0);
    if (chrome > 0) {
        const double base = p.opacity();
        // The fade multiplies the opacity already set: a base of 0.5 and a chrome of 0.4 give 0.2.
        // The canvas is drawn before this and stays at the base, so the picture is visible during
        // the zoom while header and footer fade.
        p.setOpacity(base * chrome);
        paintHeader(p, l);
        paintFooter(p, l, now);
        p.setOpacity(base);
    }
}

void CompareView::paintHeader(QPainter& p, const Layout& l)
{
    p.setFont(ShelfStyle::titleFont());
    p.setPen(ShelfStyle::primaryText());
    const QString title =
        QFontMetricsF(p.font()).elidedText(state_.title(), Qt::ElideMiddle, l.title.width());
    p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(ShelfStyle::smallFont());
    p.setPen(ShelfStyle::tertiaryText());
    p.drawText(l.label, Qt::AlignLeft | Qt::AlignVCenter,
               CompareText::versionLabel(state_.entries(), state_.index(), today_(), zone_));

    p.setPen(Qt::NoPen);
    p.setBrush(ShelfStyle::closeFill(closeHover_));
    p.drawEllipse(l.close);
    const double glyph = 10;
    // The symbol is rendered for the scale it is drawn at, but not below the device's own ratio:
    // at ratio 2, a card scale of 0.3 still asks for 2 and a scale of 1.2 asks for 2.4.
    QImage mark = CompareCanvas::icon(QStringLiteral(":/compare/icons/xmark.svg"), glyph,
                                      p.device()->devicePixelRatioF() * std::max(1.0, p.transform().m11()));
    // Tint the white symbol to the glyph's colour.
    {
        QPainter t(&mark);
        // SourceIn keeps the symbol's alpha and replaces its colour. The block closes this painter
        // before the image is drawn.
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(mark.rect(), closeHover_ ? ShelfStyle::primaryText() : ShelfStyle::secondaryText());
    }
    const QPointF c = l.close.center();
    p.drawImage(QRectF(c.x() - glyph / 2, c.y() - glyph / 2, glyph, glyph), mark);
}

// Asks for the mode in effect at this index, not the one chosen in the picker, so that a press on
// the canvas moves the divider only while the wipe is what is drawn.
bool CompareView::drawsWipe() const
{
    return CompareNavigation::effective(state_.mode(), state_.index()) == CompareMode::wipe &&
           state_.index() < state_.entries().size();
}

void CompareView::paintCanvas(QPainter& p, const Layout& l)
{
    const QRectF area = l.canvas;
    if (area.width() <= 0 || area.height() <= 0) return;
    const double corner = ShelfMetrics::compareBarSpacing;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ShelfStyle::compareBarFill());
    p.drawPath(rounded(area, corner));
    // The clip gives the pictures the canvas's rounded corners; restore() lifts it before the
    // hairline is drawn over their edge.
    p.setClipPath(rounded(area, corner), Qt::IntersectClip);
    // With no entry at the index, as when the list is empty, the canvas falls back to the step
    // drawing.
    const bool inside = state_.index() >= 0 && state_.index() < state_.entries().size();
    switch (inside ? CompareNavigation::effective(state_.mode(), state_.index()) : CompareMode::step) {
        case CompareMode::step:
            CompareCanvas::paintStep(p, area, state_, pictures_);
            break;
        case CompareMode::wipe:
            CompareCanvas::paintWipe(p, area, state_, pictures_);
            break;
        case CompareMode::difference: {
            const qreal dpr = devicePixelRatioF();
            // An area of 400 by 300 at ratio 1.5 wants 600 by 450 pixels. The card's zoom is left
            // out of the size, so its frames reuse one layer instead of blending the pair again
            // for each.
            const QSize want(qMax(1, qRound(area.width() * dpr)), qMax(1, qRound(area.height() * dpr)));
            if (!differenceValid_ || difference_.size() != want) {
                difference_ = CompareCanvas::differenceLayer(state_, pictures_, area, dpr);
                differenceValid_ = true;
            }
            CompareCanvas::paintDifference(p, area, state_, difference_);
            break;
        }
    }
    // Tests the chosen mode, since the one in effect may differ when there is no earlier version
    // to compare with.
    if (state_.mode() != CompareMode::step && !state_.hasEarlier()) {
        const QString text = QString::fromUtf8(CompareText::nothingEarlier);
        QRectF r = CompareCanvas::capsuleRect(text, QPointF());
        r.moveTop(area.y() + CompareCanvas::capsuleMargin);
        r.moveLeft(area.center().x() - r.width() / 2);
        CompareCanvas::paintCapsule(p, text, r);
    }
    p.restore();
    p.setPen(QPen(ShelfStyle::hairline(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(area.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5));
}

void CompareView::paintFooter(QPainter& p, const Layout& l, double now)
{
    CompareCanvas::paintStrip(p, l.strip, state_, {dotsFrom_, dots_.value(now)}, zone_);
    const QString prompt = CompareText::promptLine(state_.entries(), state_.index());
    if (!prompt.isEmpty()) {
        p.setFont(ShelfStyle::captionFont());
        p.setPen(ShelfStyle::primaryText());
        p.drawText(l.prompt, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(prompt, Qt::ElideRight, l.prompt.width()));
    }
    p.setFont(ShelfStyle::smallFont());
    p.setPen(ShelfStyle::tertiaryText());
    p.drawText(l.details, Qt::AlignLeft | Qt::AlignVCenter,
               CompareText::detailText(state_.entries(), state_.index()));
    paintPicker(p, l, now);
}

void CompareView::paintPicker(QPainter& p, const Layout& l, double now)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ShelfStyle::comparePickerFill());
    p.drawPath(rounded(l.picker, ShelfMetrics::comparePickerCorner));
    const size_t m = size_t(rawValue(state_.mode()));
    // The first paint puts the highlight straight on its chip, so it does not slide in from the
    // edge. Later moves are started by stateChanged().
    if (!highlightPlaced_) {
        highlightX_.set(l.chips[m].x());
        highlightW_.set(l.chips[m].width());
        highlightPlaced_ = true;
    }
    const QRectF highlight(highlightX_.value(now), l.chips[m].y(), highlightW_.value(now),
                           l.chips[m].height());
    p.setBrush(ShelfStyle::compareChipFill());
    p.drawPath(rounded(highlight, ShelfMetrics::compareChipPadding));
    p.setFont(ShelfStyle::captionFont());
    for (size_t i = 0; i < l.chips.size(); ++i) {
        p.setPen(i == m ? ShelfStyle::primaryText() : ShelfStyle::secondaryText());
        p.drawText(l.chips[i], Qt::AlignCenter, title(allCompareModes[i]));
    }
    p.restore();
}

// Takes a point in card coordinates and uses only its x, so a drag goes on when the pointer strays
// above or below the strip or canvas. Close and chip presses do nothing here.
void CompareView::dragTo(const QPointF& c)
{
    const Layout l = layout();
    if (drag_ == Drag::strip)
        state_.show(CompareStrip::hit(c.x() - l.strip.x(), l.strip.width(), int(state_.entries().size())));
    else if (drag_ == Drag::wipe)
        state_.setWipe(CompareNavigation::wipe(c.x() - l.canvas.x(), l.canvas.width()));
}

void CompareView::mousePressEvent(QMouseEvent* event)
{
    // An ignored press is offered to the parent widget by Qt.
    if (ignoresMouse_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF c = toCard(event->position());
    const Layout l = layout();
    drag_ = Drag::none;
    const QPointF centre = l.close.center();
    const double r = l.close.width() / 2;
    // The close button is a circle, so the distance to its centre counts and the corners of its
    // rectangle do not.
    if (std::hypot(c.x() - centre.x(), c.y() - centre.y()) <= r) {
        drag_ = Drag::close;
    } else if (l.strip.contains(c)) {
        drag_ = Drag::strip;
    } else if (l.canvas.contains(c) && drawsWipe()) {
        drag_ = Drag::wipe;
    } else {
        for (size_t i = 0; i < l.chips.size(); ++i) {
            if (l.chips[i].contains(c)) {
                drag_ = Drag::chip;
                pressedChip_ = int(i);
            }
        }
    }
    // A plain click on the strip or the wipe canvas takes effect at once, without any movement.
    dragTo(c);
    event->accept();
}

void CompareView::mouseMoveEvent(QMouseEvent* event)
{
    if (ignoresMouse_) return;
    const QPointF c = toCard(event->position());
    const Layout l = layout();
    const QPointF centre = l.close.center();
    const bool hover = std::hypot(c.x() - centre.x(), c.y() - centre.y()) <= l.close.width() / 2;
    if (hover != closeHover_) {
        closeHover_ = hover;
        update();
    }
    // drag_ still holds what the press hit, so a drag begun on the strip does not turn into a wipe
    // on crossing the canvas.
    if (event->buttons() & Qt::LeftButton) dragTo(c);
}

void CompareView::mouseReleaseEvent(QMouseEvent* event)
{
    if (ignoresMouse_ || event->button() != Qt::LeftButton) return;
    const QPointF c = toCard(event->position());
    const Layout l = layout();
    // Cleared before any callback runs, so the drag has ended whatever the callback does.
    const Drag drag = std::exchange(drag_, Drag::none);
    if (drag == Drag::close) {
        const QPointF centre = l.close.center();
        // The release must land on the button too, so sliding off before letting go cancels the
        // click. The chips below follow the same rule.
        if (std::hypot(c.x() - centre.x(), c.y() - centre.y()) <= l.close.width() / 2 && state_.onClose)
            state_.onClose();
    } else if (drag == Drag::chip && pressedChip_ >= 0 && l.chips[size_t(pressedChip_)].contains(c)) {
        state_.setMode(allCompareModes[size_t(pressedChip_)]);
    }
    pressedChip_ = -1;
}

// The close button is painted and not a widget of its own, so its tooltip is placed by hand and
// hidden when asked for elsewhere on the card.
bool CompareView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QRectF close = layout().close;
        const QPointF c = toCard(help->pos());
        if (!ignoresMouse_ &&
            std::hypot(c.x() - close.center().x(), c.y() - close.center().y()) <= close.width() / 2)
            QToolTip::showText(help->globalPos(), QStringLiteral("Close (Esc)"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// No move event arrives once the pointer has left, so the button's highlight is taken back here.
void CompareView::leaveEvent(QEvent*)
{
    if (closeHover_) {
        closeHover_ = false;
        update();
    }
}

}  // namespace vireko
