/*
 * Keeps the header's controls in step with an Input and places them in one row. apply copies the
 * input into the child controls and notes whether a changed unread count should animate; the next
 * layout uses that note once. layout works from the trailing end inwards and gives the project
 * switcher the remaining width. The controls call back through the stored actions, passing their
 * screen rectangle where a menu has to open. MenuPopup then turns such a rectangle into a menu
 * position, above or below the control.
 */
#include "app/drawer/ShelfHeader.h"

#include "app/canvas/CountRoll.h"
#include "app/canvas/TabularText.h"

#include "app/canvas/Canvas.h"
#include "app/canvas/Icons.h"
#include "app/canvas/ShelfStyle.h"
#include "core/display/DisplayLayout.h"
#include "app/canvas/AnimationScope.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <limits>

namespace vireko {

namespace {

const QString chevron = QStringLiteral(":/drawer/icons/chevron-down.svg");
const QString xmark = QStringLiteral(":/drawer/icons/xmark.svg");
const QString filterIcon = QStringLiteral(":/drawer/icons/filter-circle.svg");
const QString filterOnIcon = QStringLiteral(":/drawer/icons/filter-circle-fill.svg");
const QString menuIcon = QStringLiteral(":/drawer/icons/ellipsis-circle.svg");

// Adds the canvas's global origin to the node's rectangle within it. Without a canvas the
// rectangle is returned untranslated.
QRectF globalRect(const Node& node)
{
    const QRectF r = node.canvasRect();
    if (!node.canvas()) return r;
    return QRectF(QPointF(node.canvas()->mapToGlobal(QPoint(0, 0))) + r.topLeft(), r.size());
}

}  // namespace

// A control of the row: hovering changes its look at once; a menu control acts on the press, a button on
// a release over it.
class ShelfHeader::Control : public Node {
public:
    enum class Acts { onPress, onClick };
    Control(Acts acts, std::function<void(const QRectF&)> action) : acts_(acts), action_(std::move(action))
    {
        setAccessibleRole(QAccessible::Button);
    }
    virtual QSizeF idealSize() const = 0;
    bool hovering() const { return hovering_; }
    void hoverChanged(bool inside) override
    {
        hovering_ = inside;
        update();
    }
    bool pressed(const PointerEvent&) override
    {
        if (acts_ == Acts::onPress && action_) action_(globalRect(*this));
        return true;
    }
    void released(const PointerEvent& e) override
    {
        // Letting go outside the control drops the click, so a press can still be called off.
        if (acts_ == Acts::onClick && contains(e.position) && action_) action_(globalRect(*this));
    }

private:
    Acts acts_;
    std::function<void(const QRectF&)> action_;
    bool hovering_ = false;
};

class ShelfHeader::Project final : public Control {
public:
    using Control::Control;
    QString title;
    bool capped = true;
    // Title, a 4 pt gap and an 8 pt chevron. A 200 pt title wants 212 pt, which the cap brings
    // down to 180.
    QSizeF idealSize() const override
    {
        // The cap holds the whole row, title and chevron together.
        double w = std::ceil(QFontMetricsF(ShelfStyle::controlFont()).horizontalAdvance(title)) + 4 + 8;
        if (capped) w = std::min(w, 180.0);
        return {w, QFontMetricsF(ShelfStyle::controlFont()).height() + 8};
    }
    QString shownTitle() const
    {
        // Measured from the real frame, since layout can give the switcher less than its ideal
        // width.
        const double room = frame().width() - 4 - 8;
        return QFontMetricsF(ShelfStyle::controlFont()).elidedText(title, Qt::ElideRight, std::max(room, 0.0));
    }
    void paint(QPainter& p) override
    {
        const double textWidth = frame().width() - 12;
        p.setFont(ShelfStyle::controlFont());
        p.setPen(ShelfStyle::white(hovering() ? 0.9 : 0.75));
        p.drawText(QRectF(0, 0, textWidth, frame().height()), Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
        Icons::paint(p, chevron, QRectF(textWidth + 4, 0, 8, frame().height()), QSizeF(8, 8),
                     ShelfStyle::secondaryText());
    }
};

class ShelfHeader::Chip final : public Control {
public:
    using Control::Control;
    QString label;
    QSizeF idealSize() const override
    {
        // Padding 7, the label, a gap of 4, the cross 7 and padding 7. The fixed parts come to 25,
        // the same amount paint takes off for the label's box, so a 40 pt label makes a 65 pt
        // chip.
        return {7 + std::ceil(QFontMetricsF(ShelfStyle::controlFont()).horizontalAdvance(label)) + 4 + 7 + 7, 20};
    }
    void paint(QPainter& p) override
    {
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::chipFill(hovering()));
        p.drawRoundedRect(bounds(), ShelfStyle::chipCorner, ShelfStyle::chipCorner);
        p.setFont(ShelfStyle::controlFont());
        p.setPen(ShelfStyle::chipText());
        p.drawText(QRectF(7, 0, frame().width() - 25, 20), Qt::AlignLeft | Qt::AlignVCenter, label);
        Icons::paint(p, xmark, QRectF(frame().width() - 14, 0, 7, 20), QSizeF(7, 7),
                     ShelfStyle::white(hovering() ? 0.9 : 0.55));
    }
};

class ShelfHeader::Unread final : public Node {
public:
    int count = 0;
    bool compact = false;
    QString text() const
    {
        return compact ? QString::number(count) : QStringLiteral("%1 new").arg(count);
    }
    // The label rolls to a new count (on a canvas; off one it shows the count still).
    void show(const Animation& animation)
    {
        // Created late because the roll needs the driver, which is asked for only once there is a
        // canvas.
        if (!roll_ && canvas()) roll_ = std::make_unique<CountRoll>(driver());
        // At a count of 0 the roll is emptied without animation.
        if (roll_) roll_->set(count > 0 ? text() : QString(), count > 0 ? animation : Animation::none());
    }
    QSizeF idealSize() const
    {
        return {ShelfMetrics::dotSize + ShelfMetrics::rowSpacing +
                    std::ceil(TabularText::width(ShelfStyle::controlFont(), text())),
                QFontMetricsF(ShelfStyle::controlFont()).height()};
    }
    void paint(QPainter& p) override
    {
        const double d = ShelfMetrics::dotSize;
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::accent());
        p.drawEllipse(QRectF(0, (frame().height() - d) / 2, d, d));
        p.setPen(ShelfStyle::white(0.75));
        const QRectF box(d + ShelfMetrics::rowSpacing, 0, frame().width(), frame().height());
        // The roll is drawn only while it holds the current label; otherwise the plain text is, so
        // the figure shown can't lag behind count.
        if (roll_ && roll_->text() == text())
            roll_->paint(p, box, Qt::AlignLeft | Qt::AlignVCenter, ShelfStyle::controlFont());
        else
            TabularText::draw(p, box, Qt::AlignLeft | Qt::AlignVCenter, ShelfStyle::controlFont(), text());
    }

private:
    std::unique_ptr<CountRoll> roll_;
};

class ShelfHeader::IconButton final : public Control {
public:
    using Control::Control;
    QString symbol;
    std::optional<QColor> tint;
    QSizeF idealSize() const override { return {ShelfMetrics::iconButtonSize, ShelfMetrics::iconButtonSize}; }
    void paint(QPainter& p) override
    {
        // The disc is a fixed 24 pt across, centred on the button whatever its size.
        if (hovering()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ShelfStyle::white(0.1));
            p.drawEllipse(QRectF(bounds().center() - QPointF(12, 12), QSizeF(24, 24)));
        }
        // A set tint wins over both hover shades, so an active filter keeps its colour under the
        // pointer.
        Icons::paint(p, symbol, bounds(), QSizeF(16, 16), tint.value_or(ShelfStyle::white(hovering() ? 0.9 : 0.55)));
    }
};

// Each callback looks up its action when it fires, and an empty one is skipped. The controls act
// through `this`, so the header must stay at its address while they live.
ShelfHeader::ShelfHeader(bool compact, double leading, Actions actions)
    : compact_(compact), leading_(leading), actions_(std::move(actions))
{
    project_ = &add<Project>(Control::Acts::onPress, [this](const QRectF& r) {
        if (actions_.showProjectMenu) actions_.showProjectMenu(r);
    });
    chip_ = &add<Chip>(Control::Acts::onClick, [this](const QRectF&) {
        if (actions_.clearFilters) actions_.clearFilters();
    });
    unread_ = &add<Unread>();
    unread_->setAccessibleRole(QAccessible::StaticText);
    filterButton_ = &add<IconButton>(Control::Acts::onPress, [this](const QRectF& r) {
        if (actions_.showFilterMenu) actions_.showFilterMenu(r);
    });
    menuButton_ = &add<IconButton>(Control::Acts::onPress, [this](const QRectF& r) {
        if (actions_.showShelfMenu) actions_.showShelfMenu(r);
    });
    menuButton_->symbol = menuIcon;
    menuButton_->setAccessibleName(QStringLiteral("Vireko menu"));
    // Gives the controls their titles, icons and accessible names before the first real input. The
    // unread count equals the default 0, so no animation is left pending.
    apply(Input{});
}

Node& ShelfHeader::projectSwitcher() const
{
    return *project_;
}

Node& ShelfHeader::filterButton() const
{
    return *filterButton_;
}

Node& ShelfHeader::menuButton() const
{
    return *menuButton_;
}

QString ShelfHeader::shownProjectTitle() const
{
    return project_->shownTitle();
}

Node* ShelfHeader::filterChip() const
{
    return chip_->isVisible() ? chip_ : nullptr;
}

Node* ShelfHeader::unreadLabel() const
{
    // Asks the input, not visibility, because the label can remain visible while it fades out
    // after the count has reached 0.
    return input_.unreadCount > 0 ? unread_ : nullptr;
}

void ShelfHeader::apply(const Input& input)
{
    // Must run before input_ is overwritten, or the two counts would always match. If the count is
    // unchanged, an animation still waiting for layout is kept.
    if (input.unreadCount != input_.unreadCount)
        pending_ = input.animated ? Motion::fold(true) : Animation::none();
    input_ = input;
    project_->title = input.projectTitle;
    project_->capped = input.capped;
    project_->setAccessibleName(QStringLiteral("Project: ") + input.projectTitle);
    chip_->setVisible(input.chipLabel.has_value());
    chip_->label = input.chipLabel.value_or(QString());
    chip_->setAccessibleName(chip_->label + QStringLiteral(", clear filters"));
    // Hides the label at a count of 0; layout turns it visible again for as long as its fade is
    // above 0.
    unread_->setVisible(input.unreadCount > 0);
    unread_->count = input.unreadCount;
    unread_->compact = compact_;
    // The figures roll under the header's own animation of the change (only on the open drawer's display).
    unread_->show(input.animated ? Motion::fold(true) : Animation::none());
    unread_->setAccessibleName(QStringLiteral("%1 new").arg(input.unreadCount));
    filterButton_->symbol = input.filtering ? filterOnIcon : filterIcon;
    filterButton_->tint = input.filtering ? std::optional<QColor>(ShelfStyle::accent()) : std::nullopt;
    filterButton_->setAccessibleName(input.filtering ? QStringLiteral("Filters, %1 on").arg(input.activeCount)
                                                     : QStringLiteral("Filters"));
    update();
}

void ShelfHeader::layout()
{
    const double spacing = compact_ ? 2 : 8;
    const double trailing = compact_ ? 2 : 12;
    const double gap = compact_ ? 4 : 8;
    const double h = bounds().height();
    // Runs once, at the first layout on a canvas, since the animated values need its driver. The
    // -1 marks an edge that has no place yet, while the label's fade starts at its present state
    // and so doesn't play on first showing. Off a canvas, edges_ stays empty and the controls go
    // straight to their places.
    if (canvas() && edges_.empty()) {
        for (int i = 0; i < 4; ++i) edges_.push_back(std::make_unique<Animated>(driver(), -1));
        unreadShown_ = std::make_unique<Animated>(driver(), unread_->isVisible() ? 1 : 0);
    }
    // From the trailing end: the menu, the filter button, the unread label, the chip.
    double x = bounds().width() - trailing;
    // The position in this list is also the index into edges_, so the order must stay the same
    // between layouts and the list must not outgrow the four edges created above.
    std::vector<std::pair<Node*, QSizeF>> right = {{menuButton_, menuButton_->idealSize()},
                                                   {filterButton_, filterButton_->idealSize()},
                                                   {unread_, unread_->idealSize()},
                                                   {chip_, chip_->idealSize()}};
    // A change of the unread count moves the controls with the animation it brought, once.
    const Animation animation = pending_.value_or(Animation::none());
    // Cleared as soon as it is read, so a later layout without a new count doesn't run under this
    // animation again.
    pending_.reset();
    // In force until the function returns, which covers the set calls on the edges and on the
    // label's fade.
    AnimationScope scope(animation);
    for (std::size_t i = 0; i < right.size(); ++i) {
        auto& [node, size] = right[i];
        const bool shown = node == unread_ ? input_.unreadCount > 0 : node == chip_ ? input_.chipLabel.has_value() : true;
        // A hidden control is parked at the current x and takes up neither width nor spacing. With
        // a width of 400, trailing 12, spacing 8 and 20 pt buttons, the menu lies at 368 and the
        // filter button at 340; a hidden unread label then waits at 332, and the chip is laid out
        // from that same 332.
        double left = x;
        if (shown) {
            x -= size.width();
            left = x;
            x -= spacing;
        }
        double drawnLeft = left;
        if (!edges_.empty()) {
            Animated& edge = *edges_[i];
            // An edge without a place jumps to it; otherwise the control would slide in from -1.
            if (edge.target() < 0) edge.jump(left);
            edge.set(left);
            drawnLeft = edge.value();
        }
        node->setFrame(QRectF(drawnLeft, (h - size.height()) / 2, size.width(), size.height()));
    }
    if (unreadShown_) {
        unreadShown_->set(input_.unreadCount > 0 ? 1 : 0);
        // The label fades out in place before it goes.
        unread_->setVisible(unreadShown_->value() > 0 || input_.unreadCount > 0);
        unread_->setOpacity(unreadShown_->value());
    }
    // The switcher takes what is left before the gap.
    QSizeF project = project_->idealSize();
    // The loop has already taken one spacing beyond the leftmost control, so it is added back to
    // get that control's edge. With that edge at 250, x is 242, and spacing 8, gap 8 and leading
    // 16 leave 242 + 8 - 8 - 8 - 16 = 218 pt. This uses the final positions, not the animated
    // ones, so the switcher takes its new width at once.
    const double room = x + spacing - gap - spacing - leading_;
    // When the trailing controls use up the row, the room turns negative and the width is held to
    // 0.
    project.setWidth(std::max(0.0, std::min(project.width(), room)));
    project_->setFrame(QRectF(leading_, (h - project.height()) / 2, project.width(), project.height()));
}

namespace MenuPopup {

double top(const QRectF& control, double menuHeight, const std::optional<QRectF>& available)
{
    // Into the placement's space (y up): a mirror of the y axis.
    const Rect c(control.x(), -control.bottom(), control.width(), control.height());
    // Mirrored as well, so the screen's bottom is the floor and its top, less the lift, the
    // ceiling. Without an available area both are infinite and don't limit the menu.
    const double floor = available ? -available->bottom() : -std::numeric_limits<double>::infinity();
    const double ceiling =
        available ? -available->top() - ShelfMetrics::menuLift : std::numeric_limits<double>::infinity();
    const double above = MenuPlacement::originY(c, menuHeight, floor, ceiling, ShelfMetrics::menuGap);
    // The menu's top-left corner lies `above` over the control's bottom edge.
    return control.bottom() - above;
}

void open(QMenu& menu, const QRectF& control, QScreen* screen, std::function<void()> closed)
{
    // The size is needed before the menu shows, because its height decides whether it fits under
    // the control.
    const QSize size = menu.sizeHint();
    const std::optional<QRectF> available = screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt;
    const double y = top(control, size.height(), available);
    // Connected before the popup and for one hiding only, so a menu that is opened again doesn't
    // also run the callback of an earlier opening.
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [closed = std::move(closed)] {
        if (closed) closed();
    }, Qt::SingleShotConnection);
    menu.setActiveAction(nullptr);
    // popup returns without waiting for a choice, so `closed` is how the caller learns that the
    // menu has gone. The position is rounded to whole coordinates, as QPoint takes integers.
    menu.popup(QPoint(int(std::lround(control.x())), int(std::lround(y))));
}

}  // namespace MenuPopup

}  // namespace vireko
