// The picture the preview zooms out of and back into: the item's thumbnail filling the thumbnail's frame on
// the shelf, cropped on its longer side, with the card's rounded corners.
#pragma once

#include <QImage>
#include <QSizeF>

namespace vireko {

// `size` in points at `dpr` device pixels per point; a null image when the thumbnail or the size is empty.
QImage transitionPicture(const QImage& thumbnail, QSizeF size, double corner, double dpr = 1);

}  // namespace vireko
