/*
 * Shows a pending message in a capsule that is created on demand and handed to leave() when the
 * message goes. setMessage decides between three paths: create the capsule, put new text in the
 * one showing, or send it away. The capsule's appear value runs from 0 to 1, and layout turns it
 * into an offset and an opacity. Which edge the toast holds to comes from onTop_, read both when
 * placing the capsule and when it leaves.
 */
#include "app/drawer/HideToast.h"

#include "app/canvas/AnimationScope.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ChipButton.h"
#include "core/motion/Motion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vireko {

class HideToast::Capsule final : public Node {
public:
    Capsule(FrameDriver& driver, QString message, std::function<void()> undo)
        : message_(std::move(message)), appear(driver, 0)
    {
        button_ = &add<ChipButton>(QStringLiteral("Undo"), std::move(undo), ChipButton::Look::undo);
        setAccessibleRole(QAccessible::StaticText);
        setAccessibleName(message_);
    }
    void setMessage(const QString& message)
    {
        message_ = message;
        setAccessibleName(message_);
        update();
    }
    const QString& message() const { return message_; }
    // The width the capsule wants: 14 pt, the message, 10 pt, the button, 4 pt; at most the toast's limit.
    double idealWidth() const
    {
        // Rounded up so a fraction of a point doesn't cut the message. A text of 100.2 pt counts
        // as 101, and with a 50 pt button the capsule wants 14 + 101 + 10 + 50 + 4 = 179 pt.
        const double text = std::ceil(QFontMetricsF(ShelfStyle::controlFont()).horizontalAdvance(message_));
        return std::min(maxWidth, 14 + text + 10 + button_->idealSize().width() + 4);
    }
    QString shownText() const
    {
        // The same insets as in idealWidth, taken from the width the capsule really got. Below
        // zero the room is held to 0.
        const double room = frame().width() - 14 - 10 - button_->idealSize().width() - 4;
        return QFontMetricsF(ShelfStyle::controlFont()).elidedText(message_, Qt::ElideMiddle, std::max(room, 0.0));
    }
    void layout() override
    {
        const QSizeF b = button_->idealSize();
        button_->setFrame(QRectF(frame().width() - 4 - b.width(), (frame().height() - b.height()) / 2, b.width(),
                                 b.height()));
    }
    void paint(QPainter& painter) override
    {
        const QRectF r = bounds();
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.fillPath(capsule, QColor::fromRgbF(0.15f, 0.15f, 0.15f));
        QPainterPath inner;
        // Inset by half the pen's width so the 1 pt stroke stays inside the fill, with the radius
        // reduced to match: at 28 pt high, 14 becomes 13.5.
        inner.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2 - 0.5, r.height() / 2 - 0.5);
        painter.setPen(QPen(ShelfStyle::white(0.12), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
        painter.setFont(ShelfStyle::controlFont());
        painter.setPen(ShelfStyle::primaryText());
        // The button's left edge less 24 pt equals the room shownText cuts to, so layout must have
        // placed the button first.
        painter.drawText(QRectF(14, 0, std::max(button_->frame().left() - 10 - 14, 0.0), r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }

private:
    QString message_;

public:
    // 0 is away and 1 is in place; the toast starts it and reads it in layout.
    Animated appear;

private:
    ChipButton* button_ = nullptr;
};

HideToast::HideToast(FrameDriver& driver, std::function<void()> undo) : driver_(driver), undo_(std::move(undo)) {}

void HideToast::setOnTop(bool onTop)
{
    onTop_ = onTop;
    update();
}

Node* HideToast::capsule() const
{
    return capsule_;
}

QString HideToast::shownText() const
{
    return capsule_ ? capsule_->shownText() : QString();
}

void HideToast::setMessage(const std::optional<QString>& message)
{
    // Outside an AnimationScope the change happens at once.
    const Animation animation = AnimationScope::current().value_or(Animation::none());
    if (!message) {
        if (!capsule_) return;
        Capsule* leaving = capsule_;
        // Cleared before leaving, so layout no longer places the old capsule and a new message
        // gets a fresh one.
        capsule_ = nullptr;
        leave(*leaving, Motion::slide(onTop_), animation);
        return;
    }
    if (capsule_) {
        // appear is left alone, so new text doesn't make the capsule come in again.
        capsule_->setMessage(*message);
        return;
    }
    capsule_ = &add<Capsule>(driver_, *message, undo_);
    capsule_->appear.animate(1, animation);
    layout();
}

bool HideToast::contains(const QPointF&) const
{
    return false;
}

void HideToast::layout()
{
    if (!capsule_) return;
    // A band 300 pt wide allows at most 272 pt.
    const double width = std::min(capsule_->idealWidth(), std::max(bounds().width() - 2 * 14.0, 0.0));
    const double y = onTop_ ? edgeGap : bounds().height() - edgeGap - height;
    // Coming in: a fade and, unless motion is reduced, the last 8 pt of the way from the band's edge.
    const double shown = capsule_->appear.value();
    const Transition t = Motion::slide(onTop_);
    // At a shown value of 0.25, three quarters of the offset remain.
    capsule_->setFrame(QRectF((bounds().width() - width) / 2, y + t.offsetY * (1 - shown), width, height));
    capsule_->setOpacity(t.fade ? shown : 1);
}

}  // namespace vireko
