// The delegate's one global hot key: made anew for every combination the settings hold, the old one released
// first, and what went wrong shown under the shortcut setting. On a Wayland session the desktop portal binds
// it (an X grab there only sees keys while our own windows have the focus); without a portal that offers
// global shortcuts the X grab stays as the fallback and the settings say how to bind the shelf instead.
#pragma once

#include "app/platform/GlobalHotKey.h"
#include "app/platform/PortalShortcut.h"
#include "app/services/HotKeyService.h"

#include <QDBusConnection>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class AppSettings;
class XcbConnection;

class HotKeyRegistration : public HotKeyService {
public:
    static inline const QString portalMissing = QStringLiteral(
        "This desktop offers no global shortcuts to Vireko. To open the shelf with a key, bind "
        "“vireko --toggle” in the desktop’s keyboard settings.");
    static inline const QString portalRefused = QStringLiteral(
        "The desktop did not bind the shortcut. To open the shelf with a key, bind “vireko --toggle” in the "
        "desktop’s keyboard settings.");

    // `connection` may be null (no X server): every X registration then reports the shortcut unavailable.
    // With a `portalBus` the shortcut goes through the desktop portal on it first.
    HotKeyRegistration(AppSettings& settings, std::function<void()> pressed, XcbConnection* connection,
                       std::optional<QDBusConnection> portalBus = std::nullopt);
    ~HotKeyRegistration() override;

    void registerHotKey(qint64 keyCode, qint64 modifiers) override;
    const GlobalHotKey* current() const { return hotKey_.get(); }
    const PortalShortcut* portal() const { return portal_.get(); }

private:
    void grab();
    void portalChanged();

    AppSettings& settings_;
    std::function<void()> pressed_;
    XcbConnection* connection_;
    std::optional<QDBusConnection> portalBus_;
    qint64 keyCode_ = 0;
    qint64 modifiers_ = 0;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<PortalShortcut> portal_;
};

}  // namespace vireko
