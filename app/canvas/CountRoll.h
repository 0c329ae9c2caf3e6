// A count that changes by rolling: the figures that changed slide up and out while the new ones rise into
// their place and fade in, under the change's spring; the figures that stayed stand still.
#pragma once

#include "app/canvas/Animated.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace vireko {

class CountRoll {
public:
    explicit CountRoll(FrameDriver& driver) : progress_(driver, 1) {}

    // Shows `text`; a change rolls with `animation` (none: at once).
    void set(const QString& text, const Animation& animation);
    const QString& text() const { return current_; }
    bool isRolling() const { return progress_.isMoving(); }

    // Draws the text with monospaced digits in `box`, placed by `alignment`, in the painter's pen.
    void paint(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font) const;

private:
    QString previous_;
    QString current_;
    Animated progress_;
};

}  // namespace vireko
