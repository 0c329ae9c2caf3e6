/*
 * Draws a text button in one of two looks and calls back on release. The look decides weight,
 * fill, corners and text colour; idealSize() measures with the same font() that paint() uses, so
 * the width fits the heavier Undo text too.
 */
#include "app/drawer/ChipButton.h"

#include "app/canvas/ShelfStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vireko {

namespace {
constexpr double padding = 10;
constexpr double height = 22;
}  // namespace

ChipButton::ChipButton(QString title, std::function<void()> action, Look look)
    : title_(std::move(title)), action_(std::move(action)), look_(look)
{
    setAccessibleName(title_);
    setAccessibleRole(QAccessible::Button);
}

QFont ChipButton::font() const
{
    QFont f = ShelfStyle::controlFont();
    if (look_ == Look::undo) f.setWeight(QFont::DemiBold);
    return f;
}

QSizeF ChipButton::idealSize() const
{
    // The advance is rounded up so the text is not cut: 41.3 becomes 42, plus 20 of padding makes
    // 62.
    return {std::ceil(QFontMetricsF(font()).horizontalAdvance(title_)) + 2 * padding, height};
}

QColor ChipButton::fill() const
{
    if (look_ == Look::chip) return ShelfStyle::chipFill(hovering_);
    return hovering_ ? ShelfStyle::rowSelected() : QColor(Qt::transparent);
}

void ChipButton::paint(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    // Half the height makes the ends full semicircles, 11 at the ideal height of 22.
    const double radius = look_ == Look::chip ? ShelfStyle::chipCorner : bounds().height() / 2;
    painter.drawRoundedRect(bounds(), radius, radius);
    painter.setFont(font());
    painter.setPen(look_ == Look::chip ? ShelfStyle::chipText() : QColor(Qt::white));
    painter.drawText(bounds(), Qt::AlignCenter, title_);
}

void ChipButton::hoverChanged(bool inside)
{
    if (inside == hovering_) return;
    hovering_ = inside;
    update();
}

bool ChipButton::pressed(const PointerEvent&)
{
    return true;
}

void ChipButton::released(const PointerEvent& event)
{
    // Calling an empty std::function would throw, so a button without an action does nothing.
    if (contains(event.position) && action_) action_();
}

}  // namespace vireko
