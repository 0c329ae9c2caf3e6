// The list of registered pictures.
#include "app/shots/ShotRegistry.h"

#include <QPainter>

namespace vireko::shots {

// Collects the named pictures in the order they register, and lays a finished drawing on a plain
// desktop colour.
std::vector<Shot>& shotRegistry()
{
    // Built on first use, so registrations that run before main() find it ready.
    static std::vector<Shot> shots;
    return shots;
}

int registerShot(const char* name, std::function<QImage(const ShotContext&)> render)
{
    shotRegistry().push_back({QString::fromUtf8(name), std::move(render)});
    return static_cast<int>(shotRegistry().size());
}

QImage onDesktop(const QImage& drawn)
{
    QImage out(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(drawn.devicePixelRatio());
    out.fill(QColor(70, 84, 108));
    QPainter p(&out);
    p.drawImage(QPoint(), drawn);
    p.end();
    // Back to 1, so later users see plain pixels.
    out.setDevicePixelRatio(1);
    return out;
}

}  // namespace vireko::shots
