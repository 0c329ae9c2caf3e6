// Drawing of the compare viewer's canvases (step, wipe, difference), its version strip and text capsules,
// into a painter in the card's coordinates (y down).
#pragma once

#include "core/compare/CompareGeometry.h"
#include "core/compare/CompareState.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace vireko::CompareCanvas {

// Padding around a fitted image, and the inset of the box two images share.
inline constexpr double imagePadding = 12;
// Padding around a capsule over a canvas.
inline constexpr double capsuleMargin = 10;

// The state's decoded images as premultiplied Qt images, converted once per decoded picture.
class Pictures {
public:
    void sync(const QMap<int, CompareImage>& images);
    const QImage* at(int id) const;

private:
    QHash<int, std::pair<QByteArray, QImage>> images_;
};

// A white symbol of ours from the resources, at a side in points.
QImage icon(const QString& resource, double side, qreal dpr);

QImage toQImage(const CompareImage& image);
// A Qt image as the viewer's pixels (the placeholder thumbnail).
CompareImage fromQImage(const QImage& image);

// The image scaled to fit the space less the padding, keeping its aspect ratio, centred.
QRectF fitted(QSizeF image, const QRectF& space);
// The pair (earlier, shown) at one common scale in the area less the padding; nothing while a pixel size
// of the pair is unknown or has a zero side.
std::optional<CompareGeometry::Overlay> overlayRects(const CompareState& state, const QRectF& area);

QRectF capsuleRect(const QString& text, const QPointF& topLeft);
void paintCapsule(QPainter& p, const QString& text, const QRectF& rect);

void paintStep(QPainter& p, const QRectF& area, const CompareState& state, const Pictures& pictures);
void paintWipe(QPainter& p, const QRectF& area, const CompareState& state, const Pictures& pictures);

// The difference of the pair on black, blended pixel by pixel, at the area's size in device pixels.
QImage differenceLayer(const CompareState& state, const Pictures& pictures, const QRectF& area, qreal dpr);
void paintDifference(QPainter& p, const QRectF& area, const CompareState& state, const QImage& layer);

// The dots' change from the previously shown version: progress 0 draws it as before, 1 as now.
struct DotMotion {
    int from = 0;
    double progress = 1;
};
void paintStrip(QPainter& p, const QRectF& strip, const CompareState& state, DotMotion motion,
                const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace vireko::CompareCanvas
