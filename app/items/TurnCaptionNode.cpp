/*
 * Lays out, paints and handles the pointer for a caption row. parts() measures the row from its
 * current width, and layout(), painting, hit testing and the cut test all use that result, so what
 * is drawn and what can be clicked agree. The fold state is fixed at construction; a fold is shown
 * by a new node, which can take the old one's chevron through continueChevron(). That has to
 * happen once the new node is on a canvas, since the animated value exists only there. Clicks and
 * menu choices only call the callbacks handed in.
 */
#include "app/items/TurnCaptionNode.h"

#include "app/canvas/TextCache.h"
#include "app/canvas/Animated.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/Icons.h"
#include "app/canvas/MenuRows.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vireko {

namespace {

const QString chevronIcon = QStringLiteral(":/drawer/icons/chevron-down.svg");
constexpr double rowSpacing = 8;

}  // namespace

void DisclosureChevron::paint(QPainter& p, const QRectF& frame, bool folded, bool hovering)
{
    paint(p, frame, folded ? 1.0 : 0.0, hovering);
}

void DisclosureChevron::paint(QPainter& p, const QRectF& frame, double foldedAmount, bool hovering)
{
    // The symbol points down; folded turns it a quarter back so that it points right.
    p.save();
    // Moving the origin to the centre first makes the symbol turn in place. Halfway, at 0.5, it is
    // rotated by -45 degrees.
    p.translate(frame.center());
    p.rotate(-90 * foldedAmount);
    const QRectF box(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
    Icons::paint(p, chevronIcon, box, QSizeF(8, 8),
                 hovering ? ShelfStyle::secondaryText() : ShelfStyle::tertiaryText());
    p.restore();
}

// The order matters: pressed() takes entry 0 for the fold action and entry 1 for the deletion.
QStringList TurnCaptionNode::menuTitles(const Turn& turn, bool folded)
{
    // A watched folder's files count as an earlier turn here.
    return {
        folded ? QStringLiteral("Expand") : QStringLiteral("Collapse"),
        turn.isEarlier() ? QStringLiteral("Delete These Items") : QStringLiteral("Delete Prompt’s Items")};
}

// The dot is kept only for a folded caption, so later code can test dot_ inside its folded
// branches without asking again.
TurnCaptionNode::TurnCaptionNode(const Turn& turn, bool folded, bool dot, std::function<void()> toggle,
                                 std::function<void()> deleteItems)
    : text_(turn.caption()),
      count_(QString::number(turn.items.size())),
      items_(int(turn.items.size())),
      folded_(folded),
      dot_(folded && dot),
      toggle_(std::move(toggle)),
      delete_(std::move(deleteItems)),
      menu_(menuTitles(turn, folded)),
      fit_(std::make_shared<TipFit>())
{
    anchor_ = &add<TipAnchor>();
    setAccessibleRole(QAccessible::Button);
    // One arg() call, so a caption that holds "%2" stays as typed.
    setAccessibleName(QStringLiteral("%1, %2 items").arg(text_, QString::number(items_)));
    setAccessibleValue(folded_ ? QStringLiteral("Collapsed") : QStringLiteral("Expanded"));
    setAccessibleHint(folded_ ? QStringLiteral("Expands the section") : QStringLiteral("Collapses the section"));
}

TurnCaptionNode::~TurnCaptionNode() = default;

void TurnCaptionNode::continueChevron(std::unique_ptr<Animated> previous, const Animation& motion)
{
    const double target = folded_ ? 1 : 0;
    // Without a previous chevron, or off a canvas, the node simply shows its own resting
    // direction.
    if (!previous || !turn_) return;
    // Same direction: the whole animated value is adopted, so a turn that is under way keeps its
    // timing instead of restarting.
    if (previous->target() == target) {
        turn_ = std::move(previous);
        return;
    }
    // turn_ already rests at the new direction, so no motion means nothing to do.
    if (motion.kind == Animation::Kind::none) return;
    // A fold undone at 0.4 starts here at 0.4 and runs back to 0, with no jump to 1 first.
    turn_->jump(previous->value());
    turn_->animate(target, motion);
}

double TurnCaptionNode::chevronTurn() const
{
    return turn_ ? turn_->value() : (folded_ ? 1 : 0);
}

TurnCaptionNode::Parts TurnCaptionNode::parts() const
{
    Parts out;
    const double full = TextCache::advance(ShelfStyle::captionFont(), text_);
    // The count and the dot keep their size; the text gives way, and only once the hairline has none left.
    double tail = 0;
    if (folded_) {
        out.countWidth = TextCache::tabularWidth(ShelfStyle::captionFont(), count_);
        tail += ShelfMetrics::chipSpacing + out.countWidth;
        if (dot_) tail += ShelfMetrics::chipSpacing + ShelfMetrics::dotSize;
    }
    // With 150 left for a caption 200 wide, the text gets 150 and is cut. In a very narrow row
    // this goes negative; the width is then held at 0, and the caption still counts as cut.
    const double room = frame().width() - DisclosureChevron::width - ShelfMetrics::chipSpacing - tail;
    out.textWidth = std::max(0.0, std::min(full, room));
    // The small tolerance keeps rounding in the measured widths from marking a caption that fits
    // as cut.
    out.cut = full > room + 0.01;
    double x = DisclosureChevron::width + ShelfMetrics::chipSpacing + out.textWidth;
    if (folded_) {
        out.countX = x + ShelfMetrics::chipSpacing;
        x = out.countX + out.countWidth;
        if (dot_) {
            out.dotX = x + ShelfMetrics::chipSpacing;
            x = out.dotX + ShelfMetrics::dotSize;
        }
    }
    out.end = x;
    return out;
}

void TurnCaptionNode::layout()
{
    const Parts pt = parts();
    // The tip anchor was given this same shared object, so updating it here needs no new
    // configure() call.
    fit_->cut = pt.cut;
    anchor_->setFrame(buttonRect());
}

void TurnCaptionNode::canvasChanged()
{
    if (!canvas()) {
        turn_.reset();
        return;
    }
    // Starts at rest in the current direction, so a caption that just appears does not turn its
    // chevron.
    if (!turn_) turn_ = std::make_unique<Animated>(driver(), folded_ ? 1 : 0);
    anchor_->configure({text_, std::nullopt, ShelfStyle::captionFont()}, {fit_},
                       QPointF(DisclosureChevron::width + ShelfMetrics::chipSpacing, 0), TipAnchor::Edge::top,
                       true, shelfTips(*this));
}

QRectF TurnCaptionNode::buttonRect() const
{
    // The count and dot never shrink, so the end can lie beyond a very narrow row; the button
    // stops at the row's edge.
    return QRectF(0, 0, std::min(parts().end, frame().width()), frame().height());
}

bool TurnCaptionNode::textCut() const
{
    return parts().cut;
}

void TurnCaptionNode::paint(QPainter& p)
{
    const Parts pt = parts();
    const double h = frame().height();
    p.setRenderHint(QPainter::Antialiasing);
    DisclosureChevron::paint(p, QRectF(0, 0, DisclosureChevron::width, h), chevronTurn(), hovering_);
    const QRectF textRect(DisclosureChevron::width + ShelfMetrics::chipSpacing, 0, pt.textWidth, h);
    const QString shown =
        pt.cut ? TextCache::elided(ShelfStyle::captionFont(), text_, Qt::ElideRight, pt.textWidth) : text_;
    TextCache::drawText(p, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShelfStyle::captionFont(),
                        hovering_ ? ShelfStyle::secondaryText() : ShelfStyle::tertiaryText(), shown);
    if (folded_) {
        TextCache::drawTabular(p, QRectF(pt.countX, 0, pt.countWidth + 1, h), Qt::AlignLeft | Qt::AlignVCenter,
                               ShelfStyle::captionFont(), ShelfStyle::tertiaryText(), count_);
        if (dot_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ShelfStyle::accent());
            p.drawEllipse(QRectF(pt.dotX, (h - ShelfMetrics::dotSize) / 2, ShelfMetrics::dotSize,
                                 ShelfMetrics::dotSize));
        }
    }
    const double lineX = pt.end + rowSpacing;
    // No line is drawn once the button and its gap fill the row. Rounding down puts a row 25
    // high's line at 12, not 12.5.
    if (lineX < frame().width())
        p.fillRect(QRectF(lineX, std::floor(h / 2), frame().width() - lineX, 1), ShelfStyle::hairline());
}

bool TurnCaptionNode::contains(const QPointF& point) const
{
    return buttonRect().contains(point);
}

void TurnCaptionNode::hoverChanged(bool inside)
{
    hovering_ = inside;
    update();
}

bool TurnCaptionNode::pressed(const PointerEvent& event)
{
    if (event.button == Qt::RightButton) {
        Canvas* c = canvas();
        if (!c) return true;
        auto* menu = new QMenu(c);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu belongs to the canvas and the callbacks are copied into it, so a choice still
        // works if this caption has been replaced while the menu was open.
        QObject::connect(menu->addAction(menu_[0]), &QAction::triggered, menu, [toggle = toggle_] {
            if (toggle) toggle();
        });
        menu->addSeparator();
        QAction* remove = menu->addAction(menu_[1]);
        MenuRows::use(menu);
        MenuRows::setDestructive(remove);
        QObject::connect(remove, &QAction::triggered, menu, [del = delete_] {
            if (del) del();
        });
        menu->popup(c->mapToGlobal(event.canvasPosition.toPoint()));
        return true;
    }
    return event.button == Qt::LeftButton;
}

void TurnCaptionNode::released(const PointerEvent& event)
{
    // Letting go outside the button leaves the section as it is.
    if (event.button == Qt::LeftButton && contains(event.position) && toggle_) toggle_();
}

}  // namespace vireko
