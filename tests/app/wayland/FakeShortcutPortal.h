// A global-shortcuts portal of our own on a private session bus: it answers CreateSession and BindShortcuts
// through Request objects as the desktop portal does, reports the trigger it "bound", and sends Activated
// when a test presses the shortcut. It can also lack the interface or decline the bind.
#pragma once

#include "app/platform/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <memory>

namespace vireko::test {

// A dbus-daemon of its own, stopped at the end.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    // Empty when dbus-daemon is not installed or did not start.
    const QString& address() const { return address_; }
    // A connection of this process to it, under a name of the caller's.
    QDBusConnection connect(const QString& name);

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

class FakeShortcutPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    enum class Mode { binds, declines, noInterface };

    // Registers the portal's name and object on `bus`.
    FakeShortcutPortal(QDBusConnection bus, Mode mode, QString trigger = QStringLiteral("Ctrl+Alt+Space"));
    ~FakeShortcutPortal() override;
    bool registered() const { return registered_; }

    // What the client asked for.
    QList<PortalShortcutEntry> bound;
    QString session;
    int closed = 0;

    // The desktop ran the shortcut (or another one of the session).
    void activate(const QString& id = QString::fromLatin1(PortalShortcut::shortcutId));
    // The user chose another trigger in the desktop's settings.
    void changeTrigger(const QString& trigger);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    void respond(const QDBusMessage& call, const QString& token, uint code, const QVariantMap& results);
    QList<PortalShortcutEntry> reported() const;

    QDBusConnection bus_;
    Mode mode_;
    QString trigger_;
    bool registered_ = false;
};

}  // namespace vireko::test
