// EWMH window facts into the active-display window list.
#include "core/display/WindowList.h"

#include <array>

namespace vireko::WindowList {

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr int desktopLayer = -1000;

bool isDesktop(const Facts& f)
{
    return !f.types.empty() && f.types.front() == "_NET_WM_WINDOW_TYPE_DESKTOP";
}

}  // namespace

int layer(const std::vector<QByteArray>& types)
{
    if (types.empty()) return 0;
    const QByteArray& t = types.front();
    if (t == "_NET_WM_WINDOW_TYPE_NORMAL" || t == "_NET_WM_WINDOW_TYPE_DIALOG" ||
        t == "_NET_WM_WINDOW_TYPE_UTILITY")
        return 0;
    if (t == "_NET_WM_WINDOW_TYPE_DESKTOP") return desktopLayer;
    if (t == "_NET_WM_WINDOW_TYPE_DOCK") return 20;
    if (t == "_NET_WM_WINDOW_TYPE_NOTIFICATION") return 23;
    // Menus, tooltips, splash screens, toolbars: above ordinary windows.
    return 3;
}

QList<ActiveDisplay::Window> windows(const std::vector<Facts>& bottomToTop, std::optional<std::uint32_t> currentDesktop)
{
    QList<ActiveDisplay::Window> out;
    for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) {
        const Facts& f = *it;
        if (!f.pid || f.hidden) continue;
        if (currentDesktop && f.desktop && *f.desktop != allDesktops && *f.desktop != *currentDesktop) continue;
        Rect bounds = f.client;
        if (f.frame) {
            const auto& [l, r, t, b] = *f.frame;
            bounds = Rect(bounds.origin.x - l, bounds.origin.y - t, bounds.size.width + l + r,
                          bounds.size.height + t + b);
        }
        const double alpha = f.opacity ? double(*f.opacity) / double(allDesktops) : 1.0;
        out.push_back(ActiveDisplay::Window{*f.pid, layer(f.types), alpha, bounds});
    }
    return out;
}

std::optional<std::int32_t> desktopOwner(const std::vector<Facts>& bottomToTop)
{
    for (const Facts& f : bottomToTop)
        if (isDesktop(f) && f.pid) return f.pid;
    return std::nullopt;
}

}  // namespace vireko::WindowList
