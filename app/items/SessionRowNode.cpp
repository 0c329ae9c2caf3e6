/*
 * Draws one session row and turns its clicks into callbacks. The constructor fixes the title and
 * detail strings; painting and the cut tests then measure those same strings, so both must reserve
 * the same widths for the badge and the time. Layout writes the cut results into two shared
 * records that the tip anchor is also given once the row has a canvas. A left click runs the tap
 * on release, while a right press opens a menu with the delete command.
 */
#include "app/items/SessionRowNode.h"

#include "app/canvas/PaintThreads.h"

#include "app/canvas/TextCache.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/MenuRows.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vireko {

namespace {

constexpr double lineSpacing = 2;
// The title stops short of the badge by the larger of this and badgeLead: with 6 and 4 the gap is
// 6, and raising badgeLead changes nothing until it passes 6.
constexpr double titleSpacing = 6;
constexpr double badgeLead = 4;
const QString separator = QStringLiteral(" · ");

double lineHeight(const QFont& font)
{
    // Rounded up so that a line is at least as tall as its font: a height of 15.2 gives 16.
    return std::ceil(QFontMetricsF(font).height());
}

}  // namespace

// Static and the same for every row, so the sidebar can place rows without measuring each. It uses
// the plain row font rather than titleFont(), so gaining or losing new items doesn't change a
// row's height. The sum must match the offsets in paint().
double SessionRowNode::height()
{
    return verticalPadding * 2 + lineHeight(ShelfStyle::rowFont()) + lineSpacing +
           lineHeight(ShelfStyle::smallFont());
}

SessionRowNode::SessionRowNode(const SessionGroup& group, int unread, bool selected, Date now,
                               const QTimeZone& zone, std::function<void()> tapped,
                               std::function<void()> deleteItems)
    : title_(rowTitle(group.session)),
      unread_(unread),
      selected_(selected),
      tapped_(std::move(tapped)),
      delete_(std::move(deleteItems)),
      nameFit_(std::make_shared<TipFit>()),
      contextFit_(std::make_shared<TipFit>())
{
    anchor_ = &add<TipAnchor>();
    const Session::RowDetail detail = group.session.rowDetail(now, zone);
    context_ = detail.context;
    time_ = detail.time;
    detailLine_ = rowDetailLine(detail);
    setAccessibleRole(QAccessible::Button);
    setAccessibleName(title_ + QStringLiteral(", ") + detailLine_);
    setAccessibleSelected(selected_);
}

QFont SessionRowNode::titleFont() const
{
    QFont f = ShelfStyle::rowFont();
    // The heavier weight can make the title wider, so every measurement of the title has to use
    // this font, not the plain row font.
    if (unread_ > 0) f.setWeight(QFont::DemiBold);
    return f;
}

double SessionRowNode::badgeWidth() const
{
    if (unread_ <= 0) return 0;
    return ShelfMetrics::dotSize + ShelfMetrics::rowSpacing +
           TextCache::tabularWidth(ShelfStyle::countFont(), QString::number(unread_));
}

bool SessionRowNode::textCut() const
{
    return titleCut() || contextCut();
}

bool SessionRowNode::titleCut() const
{
    const double inner = frame().width() - 2 * ShelfMetrics::rowPadding;
    // The same room as in paint(), but not held at zero: with an inner width of 200 and a badge of
    // 20 the title gets 200 - (6 + 20) = 174.
    const double titleRoom = inner - (unread_ > 0 ? std::max(badgeLead, titleSpacing) + badgeWidth() : 0);
    // The 0.01 keeps a title that fits exactly from counting as cut through rounding.
    return TextCache::advance(titleFont(), title_) > titleRoom + 0.01;
}

bool SessionRowNode::contextCut() const
{
    const double inner = frame().width() - 2 * ShelfMetrics::rowPadding;
    if (!context_) return false;
    const QFont& sf = ShelfStyle::smallFont();
    // The separator and time are never shortened, so the context gets only what they leave. A row
    // without a context has returned already and doesn't count as cut.
    return TextCache::advance(sf, *context_) > inner - TextCache::advance(sf, separator + time_) + 0.01;
}

void SessionRowNode::layout()
{
    // Written into the existing records, not into new ones: canvasChanged() hands these pointers
    // to the anchor, so a resize reaches the tip without configuring it again.
    nameFit_->cut = titleCut();
    contextFit_->cut = contextCut();
    anchor_->setFrame(bounds());
}

void SessionRowNode::canvasChanged()
{
    if (!canvas()) return;
    anchor_->configure({title_, detailLine_, titleFont()}, {nameFit_, contextFit_},
                       QPointF(ShelfMetrics::rowPadding, verticalPadding), TipAnchor::Edge::top, true,
                       shelfTips(*this));
}

void SessionRowNode::paint(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = bounds();
    if (selected_ || hovering_) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? ShelfStyle::rowSelected() : ShelfStyle::rowHover());
        PaintThreads::inSlices(p, r, [&] { p.drawRoundedRect(r, ShelfMetrics::rowCorner, ShelfMetrics::rowCorner); });
    }
    const double left = ShelfMetrics::rowPadding;
    const double inner = r.width() - 2 * left;
    const QFont tf = titleFont();
    const double titleH = lineHeight(ShelfStyle::rowFont());
    const QRectF titleLine(left, verticalPadding, inner, titleH);

    // The badge keeps its size at the end of the title line; the title is cut at its end.
    const double badge = badgeWidth();
    // A row narrower than its badge would give a negative width, so the room stops at zero.
    const double titleRoom =
        std::max(0.0, inner - (unread_ > 0 ? std::max(badgeLead, titleSpacing) + badge : 0));
    // The texts come from pictures kept across frames: rows are drawn again at every frame of an open.
    TextCache::drawText(p, QRectF(left, titleLine.y(), titleRoom, titleH), Qt::AlignLeft | Qt::AlignVCenter, tf,
                        ShelfStyle::primaryText(), TextCache::elided(tf, title_, Qt::ElideRight, titleRoom));
    if (unread_ > 0) {
        const double bx = titleLine.right() - badge;
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::accent());
        p.drawEllipse(QRectF(bx, titleLine.center().y() - ShelfMetrics::dotSize / 2, ShelfMetrics::dotSize,
                             ShelfMetrics::dotSize));
        // The box starts after the dot and its gap, and is 1 wider than the measured number so
        // that rounding can't leave it short.
        TextCache::drawTabular(p,
                               QRectF(bx + ShelfMetrics::dotSize + ShelfMetrics::rowSpacing, titleLine.y(),
                                      badge - ShelfMetrics::dotSize - ShelfMetrics::rowSpacing + 1, titleH),
                               Qt::AlignLeft | Qt::AlignVCenter, ShelfStyle::countFont(), ShelfStyle::primaryText(),
                               QString::number(unread_));
    }

    // The detail line: the separator and the time keep their size, the context is cut in its middle.
    const QFont sf = ShelfStyle::smallFont();
    const QRectF detail(left, titleLine.bottom() + lineSpacing, inner, lineHeight(sf));
    QString line = time_;
    if (context_) {
        const double room = std::max(0.0, inner - TextCache::advance(sf, separator + time_));
        // Eliding in the middle keeps both the start of the context and its end readable.
        line = TextCache::elided(sf, *context_, Qt::ElideMiddle, room) + separator + time_;
    }
    TextCache::drawText(p, detail, Qt::AlignLeft | Qt::AlignVCenter, sf, ShelfStyle::tertiaryText(), line);
}

void SessionRowNode::hoverChanged(bool inside)
{
    hovering_ = inside;
    update();
}

bool SessionRowNode::pressed(const PointerEvent& event)
{
    if (event.button == Qt::RightButton) {
        // The menu acts on this row's session whether or not it is the chosen one.
        Canvas* c = canvas();
        // The press counts as handled even when there is no canvas to hold a menu.
        if (!c) return true;
        auto* menu = new QMenu(c);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* remove = menu->addAction(QStringLiteral("Delete Session’s Items"));
        MenuRows::use(menu);
        MenuRows::setDestructive(remove);
        // The callback is copied into the action because the sidebar replaces its rows on every
        // apply, which can happen while the menu is open. The menu belongs to the canvas, so it
        // doesn't go with the row.
        QObject::connect(remove, &QAction::triggered, menu, [del = delete_] {
            if (del) del();
        });
        menu->popup(c->mapToGlobal(event.canvasPosition.toPoint()));
        return true;
    }
    return event.button == Qt::LeftButton;
}

void SessionRowNode::released(const PointerEvent& event)
{
    // Letting go outside the row cancels the tap.
    if (event.button == Qt::LeftButton && contains(event.position) && tapped_) tapped_();
}

}  // namespace vireko
