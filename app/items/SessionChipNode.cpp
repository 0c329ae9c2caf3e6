/*
 * Builds, measures and paints one session's header, and turns presses on it into folding or a
 * menu. The constructor copies the texts out of the group, so a chip does not follow later
 * changes. height(), lines() and paint() each go through the same sequence of optional lines and
 * have to be changed together. layout() works out whether texts are cut and passes that to the tip
 * through shared TipFit objects. A left click on the title goes through the child button, a right
 * press through the chip itself.
 */
#include "app/items/SessionChipNode.h"

#include "app/canvas/TextCache.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/MenuRows.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "app/items/TurnCaptionNode.h"
#include "core/motion/ShelfMetrics.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <cmath>

namespace vireko {

namespace {

// Rounded up to whole points, so 14.2 counts as 15; height() and paint() both build on it and
// therefore add up alike.
double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

QFont titleFont()
{
    QFont f = ShelfStyle::rowFont();
    f.setWeight(QFont::DemiBold);
    return f;
}

// The room left of the title for the chevron and its gap. The cut test, the painting and the tip's
// text origin share it, so they agree on where the title starts.
double titleLead()
{
    return DisclosureChevron::width + ShelfMetrics::chipSpacing;
}

}  // namespace

// The title line as the button: the whole row, gaps included, folds the session; the chevron brightens
// while the pointer is over it.
class SessionChipNode::TitleButton final : public Node {
public:
    // Hidden from accessibility because the chip itself carries the button role and the name with
    // its fold state.
    explicit TitleButton(SessionChipNode& chip) : chip_(chip) { setAccessibleHidden(true); }
    void hoverChanged(bool inside) override
    {
        // The flag lives in the chip because the chip paints the chevron, so it is the chip that
        // needs redrawing.
        chip_.hovering_ = inside;
        chip_.update();
    }
    bool pressed(const PointerEvent& event) override
    {
        if (event.button != Qt::LeftButton) return false;
        pressing_ = true;
        return true;
    }
    void released(const PointerEvent& event) override
    {
        const bool was = pressing_;
        pressing_ = false;
        // A release outside the button ends the press without folding.
        if (was && contains(event.position) && chip_.toggle_) chip_.toggle_();
    }

private:
    SessionChipNode& chip_;
    bool pressing_ = false;
};

SessionChipNode::SessionChipNode(const SessionGroup& group, bool folded, int unread, Date now,
                                 const QTimeZone& zone, std::function<void()> toggle,
                                 std::function<void()> deleteItems)
    : title_(rowTitle(group.session)),
      folded_(folded),
      items_(int(group.items().size())),
      unread_(unread),
      toggle_(std::move(toggle)),
      delete_(std::move(deleteItems)),
      nameFit_(std::make_shared<TipFit>()),
      contextFit_(std::make_shared<TipFit>())
{
    anchor_ = &add<TipAnchor>();
    button_ = &add<TitleButton>(*this);
    const Session::RowDetail detail = group.session.rowDetail(now, zone);
    context_ = detail.context;
    time_ = detail.time;
    detailLine_ = rowDetailLine(detail);
    setAccessibleRole(QAccessible::Button);
    setAccessibleName(title_ + (folded_ ? QStringLiteral(", Collapsed") : QStringLiteral(", Expanded")));
}

QString SessionChipNode::itemCountText(int count)
{
    if (count == 1) return QStringLiteral("1 item");
    return QStringLiteral("%1 items").arg(qint64(count));
}

// showMenu() relies on this order: index 0 folds or unfolds, index 1 deletes.
QStringList SessionChipNode::menuTitles(bool folded)
{
    return {folded ? QStringLiteral("Expand") : QStringLiteral("Collapse"), QStringLiteral("Delete Session’s Items")};
}

QStringList SessionChipNode::lines() const
{
    QStringList out{title_};
    if (folded_) out.append(itemCountText(items_));
    if (context_) out.append(*context_);
    out.append(time_);
    if (unread_ > 0) out.append(QString::number(unread_));
    return out;
}

// The time line is always there, hence the fixed 1. With a title 17 high, small lines of 14 and a
// count line of 13, a folded chip with context and new items takes 17 + 3 × 16 + 2 + 2 + 13 = 82;
// unfolded with neither, it takes 17 + 16 = 33.
double SessionChipNode::height() const
{
    const double small = lineHeight(ShelfStyle::smallFont());
    double h = lineHeight(titleFont());
    const int smallLines = (folded_ ? 1 : 0) + (context_ ? 1 : 0) + 1;
    h += smallLines * (small + lineSpacing);
    if (unread_ > 0) h += lineSpacing + newLineLead + lineHeight(ShelfStyle::countFont());
    return h;
}

QRectF SessionChipNode::titleRect() const
{
    return QRectF(0, 0, frame().width(), lineHeight(titleFont()));
}

bool SessionChipNode::titleCut() const
{
    // The 0.01 keeps rounding from counting as a cut: with 130 points of room, a title 130.005
    // wide still fits and one of 130.5 does not.
    return TextCache::advance(titleFont(), title_) > frame().width() - titleLead() + 0.01;
}

bool SessionChipNode::contextCut() const
{
    return context_ && TextCache::advance(ShelfStyle::smallFont(), *context_) > frame().width() + 0.01;
}

bool SessionChipNode::textCut() const
{
    return titleCut() || contextCut();
}

void SessionChipNode::layout()
{
    // Both answers depend on the width, so they are renewed at each layout. The anchor was given
    // these same TipFit objects, so it need not be configured again.
    nameFit_->cut = titleCut();
    contextFit_->cut = contextCut();
    anchor_->setFrame(bounds());
    button_->setFrame(titleRect());
}

void SessionChipNode::canvasChanged()
{
    // This also runs when the chip leaves its canvas, when there is nothing to configure.
    if (!canvas()) return;
    anchor_->configure({title_, detailLine_, titleFont()}, {nameFit_, contextFit_}, QPointF(titleLead(), 0),
                       TipAnchor::Edge::top, true, shelfTips(*this));
}

void SessionChipNode::paint(QPainter& p)
{
    // The texts come from pictures kept across frames: a chip is drawn again at every frame of a scroll.
    p.setRenderHint(QPainter::Antialiasing);
    const double w = frame().width();
    const QRectF title = titleRect();
    DisclosureChevron::paint(p, QRectF(0, title.y(), DisclosureChevron::width, title.height()), folded_, hovering_);
    const QFont tf = titleFont();
    // A chip narrower than the chevron and gap would otherwise give a negative width.
    const double room = std::max(0.0, w - titleLead());
    const int line = Qt::AlignLeft | Qt::AlignVCenter;
    TextCache::drawText(p, QRectF(titleLead(), title.y(), room, title.height()), line, tf, ShelfStyle::primaryText(),
                        TextCache::elided(tf, title_, Qt::ElideRight, room));

    const QFont sf = ShelfStyle::smallFont();
    const double small = lineHeight(sf);
    // From here y is the top of the next line, and each line drawn moves it on by its height plus
    // the spacing. In height()'s example it goes 19, 35, 51, 67.
    double y = title.bottom() + lineSpacing;
    const QColor tertiary = ShelfStyle::tertiaryText();
    if (folded_) {
        TextCache::drawTabular(p, QRectF(0, y, w, small), Qt::AlignLeft | Qt::AlignVCenter, sf, tertiary,
                               itemCountText(items_));
        y += small + lineSpacing;
    }
    if (context_) {
        TextCache::drawText(p, QRectF(0, y, w, small), line, sf, tertiary,
                            TextCache::elided(sf, *context_, Qt::ElideMiddle, w));
        y += small + lineSpacing;
    }
    // The time keeps its whole width.
    TextCache::drawTabular(p, QRectF(0, y, std::max(w, TextCache::tabularWidth(sf, time_) + 1), small),
                           Qt::AlignLeft | Qt::AlignVCenter, sf, tertiary, time_);
    y += small + lineSpacing;
    if (unread_ > 0) {
        // The spacing after the time is already in y, so only the extra lead is added: 67 becomes
        // 69, and a count line of 13 ends at 82, as height() says.
        y += newLineLead;
        const double ch = lineHeight(ShelfStyle::countFont());
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::accent());
        p.drawEllipse(QRectF(0, y + (ch - ShelfMetrics::dotSize) / 2, ShelfMetrics::dotSize, ShelfMetrics::dotSize));
        TextCache::drawText(p, QRectF(ShelfMetrics::dotSize + ShelfMetrics::chipSpacing, y, w, ch), line,
                            ShelfStyle::countFont(), ShelfStyle::primaryText(), QString::number(unread_));
    }
}

// Tests the chip's own height, not the frame's: in a frame 200 high, a chip of 82 does not take a
// point at 120.
bool SessionChipNode::contains(const QPointF& point) const
{
    return QRectF(0, 0, frame().width(), height()).contains(point);
}

bool SessionChipNode::pressed(const PointerEvent& event)
{
    if (event.button != Qt::RightButton) return false;
    showMenu(event.canvasPosition);
    return true;
}

void SessionChipNode::showMenu(const QPointF& at)
{
    Canvas* c = canvas();
    if (!c) return;
    // popup() returns at once, so the menu must live on the heap; it deletes itself when closed.
    auto* menu = new QMenu(c);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList titles = menuTitles(folded_);
    // The menu holds copies of both callbacks and not the chip, so its rows still work if the chip
    // is replaced while the menu is open.
    QObject::connect(menu->addAction(titles[0]), &QAction::triggered, menu, [toggle = toggle_] {
        if (toggle) toggle();
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(titles[1]);
    MenuRows::use(menu);
    MenuRows::setDestructive(remove);
    QObject::connect(remove, &QAction::triggered, menu, [del = delete_] {
        if (del) del();
    });
    menu->popup(c->mapToGlobal(at.toPoint()));
}

}  // namespace vireko
