// Soft shadows and glows of filled shapes: the shape rasterised into an 8-bit alpha buffer, blurred with the
// shared three-box blur and coloured; small shapes (card shadows) are cached by what changes their pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace vireko::BlurredShape {

// Alpha of `path` filled into a bitmap covering `frame` (points) at `scale` pixels per point, then blurred by
// a Gaussian of `sigma` device pixels. Null when the bitmap would be empty.
QImage alpha(const QPainterPath& path, const QRectF& frame, double scale, double sigma);
// Alpha values to colour: premultiplied `color` times the alpha (and the colour's own alpha).
QImage colourise(const QImage& alpha, const QColor& color);

// A rounded rectangle's shadow of `color` with a shadow blur radius (points) around `rect`, drawn at the
// painter's device pixel ratio; cached.
void paintRoundedShadow(QPainter& painter, const QRectF& rect, double radius, double blur, const QColor& color);

// Any small shape's shadow of `color` with a shadow blur radius (points), offset by nothing, drawn at the
// painter's device pixel ratio; cached by the shape's outline at its place's origin.
void paintShadow(QPainter& painter, const QPainterPath& shape, double blur, const QColor& color);

}  // namespace vireko::BlurredShape
