// Our own SVG symbols, drawn at a size in one colour: the SVG's shapes give the coverage, the colour is
// laid over them. Rendered pictures are kept by name, size, colour and pixel ratio.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace vireko::Icons {

// `resource` is a Qt resource path such as ":/drawer/icons/xmark.svg". Null when it cannot be read.
QImage render(const QString& resource, const QSizeF& size, const QColor& color, double devicePixelRatio);
// Draws the symbol centred in `rect` at `size`, at the painter's pixel ratio.
void paint(QPainter& painter, const QString& resource, const QRectF& rect, const QSizeF& size, const QColor& color);

}  // namespace vireko::Icons
