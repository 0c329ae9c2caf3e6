// Pictures of the shell's own views: the tray icon (enlarged, so its drawing can be judged).
#include "app/shell/TrayIcon.h"
#include "app/shots/ShotRegistry.h"

#include <QPainter>

namespace vireko {

namespace {

using shots::ShotContext;

VIREKO_SHOT("tray-icon", [](const ShotContext&) {
    // Plain and with the update dot, at 1× and 2×, on a light and a dark panel; each pixel drawn 8 × 8.
    constexpr int zoom = 8;
    const int cell = TrayIcon::size * 2 * zoom + 16;
    QImage out(cell * 4, cell * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    const std::pair<QColor, QColor> panels[] = {{QColor(236, 236, 236), QColor(20, 20, 20)},
                                                {QColor(40, 40, 44), QColor(235, 235, 235)}};
    int row = 0;
    for (const auto& [background, ink] : panels) {
        p.fillRect(0, row * cell, out.width(), cell, background);
        int column = 0;
        for (const bool dot : {false, true}) {
            for (const qreal ratio : {1.0, 2.0}) {
                QImage icon = TrayIcon::render(dot, ratio, ink);
                icon.setDevicePixelRatio(1);
                const int scale = ratio == 1.0 ? zoom * 2 : zoom;
                p.drawImage(
                    QRect(column * cell + 8, row * cell + 8, icon.width() * scale, icon.height() * scale),
                    icon);
                ++column;
            }
        }
        ++row;
    }
    return out;
});

}  // namespace

}  // namespace vireko
