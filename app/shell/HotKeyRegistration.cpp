// Registering the hot key from the settings, through the portal or the X grab, and reporting the outcome.
#include "app/shell/HotKeyRegistration.h"

#include "core/model/Log.h"
#include "core/settings/AppSettings.h"
#include "core/settings/ShortcutTrigger.h"

namespace vireko {

// Keeps one key combination registered and writes the outcome to the settings. registerHotKey()
// drops the previous registration, then asks the portal if a bus was given, or else grabs the key
// through X at once. The portal answers through portalChanged(), which falls back to grab() when
// the portal is unavailable or refuses. Both routes end in the same pressed_ callback.
HotKeyRegistration::HotKeyRegistration(AppSettings& settings, std::function<void()> pressed,
                                       XcbConnection* connection, std::optional<QDBusConnection> portalBus)
    : settings_(settings), pressed_(std::move(pressed)), connection_(connection), portalBus_(std::move(portalBus))
{
}

HotKeyRegistration::~HotKeyRegistration() = default;

void HotKeyRegistration::registerHotKey(qint64 keyCode, qint64 modifiers)
{
    // The old combination goes first, so registering the same one again works.
    hotKey_.reset();
    portal_.reset();
    keyCode_ = keyCode;
    modifiers_ = modifiers;
    // The trigger text is cleared for every new combination and set again only once the portal
    // reports it bound.
    settings_.setHotkeyTrigger(std::nullopt);
    if (!portalBus_) return grab();
    settings_.setHotkeyError(std::nullopt);
    portal_ = std::make_unique<PortalShortcut>(
        *portalBus_, QStringLiteral("Open and close the shelf"),
        ShortcutTrigger::fromStored(GlobalHotKey::clamp(keyCode), GlobalHotKey::clamp(modifiers)), [this] {
            if (pressed_) pressed_();
        });
    portal_->onChanged = [this] { portalChanged(); };
    // A state the portal reached while being constructed had no handler to report to, so the
    // current state is read once by hand.
    portalChanged();
}

void HotKeyRegistration::grab()
{
    // The combination comes from the members because this may run long after registerHotKey()
    // returned, when the portal turns the shortcut down.
    hotKey_ = std::make_unique<GlobalHotKey>(connection_, GlobalHotKey::clamp(keyCode_),
                                             GlobalHotKey::clamp(modifiers_), [this] {
                                                 if (pressed_) pressed_();
                                             });
    if (hotKey_->status() == GlobalHotKey::Status::unavailable)
        Log::write(
            Log::Category::app, Log::Level::info,
            QStringLiteral("no X server: the global shortcut is unavailable (Wayland without XWayland)"));
    settings_.setHotkeyError(GlobalHotKey::message(hotKey_->status()));
}

void HotKeyRegistration::portalChanged()
{
    switch (portal_->state()) {
        case PortalShortcut::State::binding:
            break;
        case PortalShortcut::State::bound:
            settings_.setHotkeyError(std::nullopt);
            settings_.setHotkeyTrigger(portal_->trigger());
            break;
        case PortalShortcut::State::unavailable:
        case PortalShortcut::State::refused:
            // The grab still serves while one of our windows has the focus; the settings say what works.
            if (!hotKey_) grab();
            // This has to follow grab(), which writes its own result to the same setting; the
            // portal's message replaces it. A repeated refusal keeps the existing grab and only
            // sets the message again.
            settings_.setHotkeyError(portal_->state() == PortalShortcut::State::unavailable ? portalMissing
                                                                                            : portalRefused);
            break;
    }
}

}  // namespace vireko
