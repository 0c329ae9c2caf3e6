// Pictures of the shell's own views: the tray icon (enlarged, so its drawing can be judged) and the
// welcome window.
#include "app/shell/TrayIcon.h"
#include "app/shell/WelcomeWindow.h"
#include "app/shots/ShotRegistry.h"

#include <QPainter>
#include <QUrl>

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

// Pictures have no other application to come from or go back to.
class StillActivation : public AppActivation {
public:
    bool isActive() const override { return true; }
    std::optional<Window> frontmost() override { return std::nullopt; }
    void activate(QWidget*) override {}
    void returnTo(Window) override {}
};

QImage welcome(const ShotContext& c, bool found, bool telemetry, const DisplayStyleChoice& style)
{
    UserDefaults defaults(c.scratch + QStringLiteral("/defaults.json"));
    StillActivation activation;
    Preferences prefs;
    prefs.displayStyle = style;
    WelcomeWindow::Hooks hooks;
    hooks.prefs = [prefs] { return prefs; };
    hooks.storePrefs = [](const Preferences&) {};
    hooks.telemetryConfigured = telemetry;
    hooks.privacyUrl = QUrl(QStringLiteral("https://example.invalid/privacy"));
    WelcomeWindow window(hooks, defaults, activation, found);
    return window.grab().toImage();
}

VIREKO_SHOT("welcome",
            [](const ShotContext& c) { return welcome(c, false, false, DisplayStyleChoice::notch()); });
VIREKO_SHOT("welcome-found-sharing", [](const ShotContext& c) {
    return welcome(c, true, true, DisplayStyleChoice::pill(PillSide::right));
});

}  // namespace

}  // namespace vireko
