// Qt's raster engine splits a large fill or image draw across the process's global thread pool, a task for
// every 64 rows, and the pool has a thread for every processor: on a machine of many processors a frame of
// the drawer wakes a dozen threads for a few rows each, which costs more than it saves. A couple of threads
// keep most of the gain. Nothing else of ours runs on that pool but the painting handed to it here.
#pragma once

#include <QRectF>
#include <functional>
#include <optional>

class QColor;
class QImage;
class QPainter;

namespace vireko::PaintThreads {

inline constexpr int count = 2;

// Call once, after the application object is made.
void limit();

// Runs `work` on a thread of that pool and waits for it. From a thread of the pool, the raster engine does
// each fill itself instead of handing its pieces out and waiting for them, a wake-up and a sleep every 64
// rows: an antialiased path over a tall layer costs tens of them. Only for painting that touches nothing
// but images of its own, never nodes, widgets or timers (they belong to the main thread).
void onPool(const std::function<void()>& work);
// `work` painting through `painter` on that pool when the painter paints an image (a layer, a picture),
// in place when it paints a widget, whose painting belongs to the main thread. Pixels only: no text.
void throughPool(QPainter& painter, const std::function<void()>& work);
// Draws `image` into `target` (the painter's coordinates) as the painter would, smoothly scaled, on the
// pool's threads at once, each painting its share of the device's rows: for a picture scaled over much of a
// window. `clip` is the painter's clip, a rectangle in the device's logical coordinates, where it clips.
// Where the painter does not paint an image, or clips and `clip` is not given, as throughPool().
void drawImage(QPainter& painter, const QRectF& target, const QImage& image, const std::optional<QRectF>& clip);
// Fills `rect` (the painter's coordinates) with `color` in slices of a few dozen device rows, which the
// engine fills itself: filled at once, a tall rectangle of a few pixels a row (a hairline, a divider) is
// handed out in pieces of hardly any work each and waited for.
void fillRect(QPainter& painter, const QRectF& rect, const QColor& color);
// Calls `draw` for each slice of `rect` (the painter's coordinates) sixteen device rows tall, the painter
// clipped to it: an antialiased shape has a few spans a row, and a shape taller than a few dozen rows would be
// handed out in pieces.
void inSlices(QPainter& painter, const QRectF& rect, const std::function<void()>& draw);

}  // namespace vireko::PaintThreads
