// One global shortcut bound through the desktop portal (org.freedesktop.portal.GlobalShortcuts), for
// Wayland sessions, where an X grab only sees keys while one of our own windows has the focus: a session
// is created, the shortcut bound with the preferred trigger, and each Activated signal runs the action.
// Everything is asynchronous; `onChanged` reports each change of state or of the trigger the desktop chose.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QDBusArgument;
class QDBusMessage;
class QDBusPendingCallWatcher;

namespace vireko {

// One shortcut as the portal lists them: its identifier and its properties (a(sa{sv}) on the bus).
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry);

class PortalShortcut : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr const char* shortcutId = "toggle-shelf";

    enum class State {
        binding,      // waiting for the portal
        bound,        // the desktop runs the action on its trigger
        unavailable,  // no portal, or one without global shortcuts
        refused,      // the portal answered, but did not bind it (the user declined, or it failed)
    };

    // Starts at once. `preferredTrigger` in the shortcut-trigger form ("CTRL+ALT+space"); none leaves the
    // choice to the desktop.
    PortalShortcut(const QDBusConnection& bus, const QString& description, std::optional<QString> preferredTrigger,
                   std::function<void()> action, QObject* parent = nullptr);
    // Closes the portal session, which unbinds the shortcut.
    ~PortalShortcut() override;

    State state() const { return state_; }
    // How the desktop describes the trigger it bound ("Ctrl+Alt+Space"); none before, or when it tells none.
    const std::optional<QString>& trigger() const { return trigger_; }
    const QString& sessionHandle() const { return session_; }

    std::function<void()> onChanged;

    // The request and session object paths the portal makes for this connection and a token.
    static QString requestPath(const QDBusConnection& bus, const QString& token);
    static QString sessionPath(const QDBusConnection& bus, const QString& token);
    static void registerTypes();

private Q_SLOTS:
    void response(const QDBusMessage& message);
    void activated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    void createSession();
    void bind();
    // Sends a call that answers through a Request object and listens on that object first.
    void callWithRequest(const QString& method, const QList<QVariant>& arguments, const QString& token);
    void readShortcuts(const QVariant& list);
    void setState(State state);
    void stopListening();

    QDBusConnection bus_;
    QString description_;
    std::optional<QString> preferred_;
    std::function<void()> action_;
    State state_ = State::binding;
    std::optional<QString> trigger_;
    QString session_;
    QString request_;  // the Request object a response is awaited on; empty when none
    enum class Step { version, create, bind, done } step_ = Step::version;
    bool signalsConnected_ = false;
};

}  // namespace vireko

Q_DECLARE_METATYPE(vireko::PortalShortcutEntry)
