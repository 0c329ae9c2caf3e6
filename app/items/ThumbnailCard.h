// The pictures of one shelf item: the card (image or kind symbol, outline, title capsule, kind or version
// badge, new-item dot), the selection ring laid over a selected card, and the card as a drag bitmap with
// its shadow. Stateless painting functions; the thumbnail node keeps the state.
#pragma once

#include "core/model/ShelfItem.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace vireko::ThumbnailCard {

// The title's text origin from the card's leading and bottom edges (badge inset plus padding).
inline constexpr QPointF titleOrigin{11, 8};

struct Look {
    bool showsTitle = false;
    bool hovering = false;
    bool dot = false;
    // The version badge replaces the kind badge (an image whose versions can be compared).
    bool showsVersions = false;
    bool badgeHovering = false;
};

// Symbols as resource paths: the one centred on a card without a picture, and the small kind badge
// (empty for images, which have none).
QString cardSymbol(ShelfItemKind kind);
QString badgeSymbol(ShelfItemKind kind);

// Geometry in the card's coordinates (origin top left).
double symbolSize(QSizeF card);
// The picture scaled to fill the card, centred; the overflow is cut by the card's shape.
QRectF imageRect(QSizeF image, QSizeF card);
QRectF kindBadgeRect();
QRectF versionBadgeRect(qsizetype count);
QRectF dotRect(QSizeF card);
// The title capsule and whether the text had to be shortened to fit.
QRectF titleCapsule(const QString& title, QSizeF card, bool* cut = nullptr);

// Draws the card at the painter's origin.
void paint(QPainter& painter, const ShelfItem& item, QSizeF size, const QImage& image, const Look& look);
// The version badge at its place on the card (versionBadgeRect).
void paintVersionBadge(QPainter& painter, qsizetype count, bool hovering);
// The ring of a selected card, in the desktop's accent colour.
void paintRing(QPainter& painter, QSizeF size, const QColor& accent);
// The card with a transparent `margin` on every side and a soft shadow under it, at a pixel ratio.
QImage bitmap(const ShelfItem& item, QSizeF size, const QImage& image, bool showsTitle, bool dot,
              double margin, double devicePixelRatio);

}  // namespace vireko::ThumbnailCard
