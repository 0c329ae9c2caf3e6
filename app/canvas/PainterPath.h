// Core geometry into Qt's: rectangles, and outlines (ShapePath, the drawer's shapes) into QPainterPath.
#pragma once

#include "core/motion/DrawerGeometry.h"
#include "core/display/Geometry.h"
#include "core/display/ShapePath.h"

#include <QPainterPath>
#include <QRectF>

namespace vireko {

inline QRectF toQt(const Rect& r)
{
    return QRectF(r.minX(), r.minY(), r.width(), r.height());
}
inline Rect fromQt(const QRectF& r)
{
    return Rect(r.x(), r.y(), r.width(), r.height());
}

QPainterPath toPainterPath(const ShapePath& path);
QPainterPath shapePath(const DrawerShape& shape, const Rect& rect);
// A capsule: fully rounded ends along the longer side.
QPainterPath capsulePath(const QRectF& rect);

}  // namespace vireko
