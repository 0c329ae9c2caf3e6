// Registering the hot key from the settings and reporting the outcome to them.
#include "app/shell/HotKeyRegistration.h"

#include "core/settings/AppSettings.h"
#include "core/model/Log.h"

namespace vireko {

HotKeyRegistration::HotKeyRegistration(AppSettings& settings, std::function<void()> pressed,
                                       XcbConnection* connection)
    : settings_(settings), pressed_(std::move(pressed)), connection_(connection)
{
}

HotKeyRegistration::~HotKeyRegistration() = default;

void HotKeyRegistration::registerHotKey(qint64 keyCode, qint64 modifiers)
{
    // The old combination goes first, so registering the same one again works.
    hotKey_.reset();
    hotKey_ = std::make_unique<GlobalHotKey>(connection_, GlobalHotKey::clamp(keyCode),
                                             GlobalHotKey::clamp(modifiers), [this] {
                                                 if (pressed_) pressed_();
                                             });
    if (hotKey_->status() == GlobalHotKey::Status::unavailable)
        Log::write(
            Log::Category::app, Log::Level::info,
            QStringLiteral("no X server: the global shortcut is unavailable (Wayland without XWayland)"));
    settings_.setHotkeyError(GlobalHotKey::message(hotKey_->status()));
}

}  // namespace vireko
