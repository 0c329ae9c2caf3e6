/*
 * Builds the fonts, text colours, plain labels and icon that the update views share. The colours
 * are computed from a widget's palette at the time of the call, so they have to be set again after
 * a palette change.
 */
#include "app/update/UpdateLayout.h"

#include "app/update/AppIcon.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace vireko::UpdateLayout {

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QWidget* widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

QColor tertiary(const QWidget* widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.35f);
    return color;
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font(pixelSize, weight));
    // Without this, QLabel guesses the format and could render markup in the text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

IconView::IconView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize IconView::sizeHint() const
{
    // The inset of 6.25 rounds to 6, giving a view 58 wide and 64 high.
    return {iconSize - int(std::lround(iconInset)), iconSize};
}

void IconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap icon = AppIcon::pixmap(iconSize, devicePixelRatioF());
    // Drawn from -6.25, the icon ends at 57.75, just inside the 58 wide view. The source rectangle
    // is in the pixmap's own pixels, so it covers the whole image at any device pixel ratio.
    painter.drawPixmap(QRectF(-iconInset, 0, iconSize, iconSize), icon, QRectF(icon.rect()));
}

}  // namespace vireko::UpdateLayout
