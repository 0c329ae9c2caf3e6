// The tray icon, drawn in code: a rounded frame whose upper part is filled down to an edge that sags to
// the middle (the shelf's drawer), and, while an update waits, a dot in a gap at the upper right.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace vireko {

class TrayIcon {
public:
    // The icon's size in logical pixels.
    static constexpr int size = 18;

    // The icon at a device pixel ratio (1 gives 18 × 18 pixels, 2 gives 36 × 36) in one colour on clear.
    static QImage render(bool updateDot, qreal devicePixelRatio, const QColor& color);
    // Both ratios in the palette's text colour, as the tray shows it.
    static QIcon icon(bool updateDot);
    static QIcon icon(bool updateDot, const QColor& color);
};

}  // namespace vireko
