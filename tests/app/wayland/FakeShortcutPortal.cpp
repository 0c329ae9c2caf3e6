// The fake global-shortcuts portal and its private bus.
#include "tests/app/wayland/FakeShortcutPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QStandardPaths>

namespace vireko::test {

using namespace Qt::StringLiterals;

// Every early return leaves address_ empty, and callers read that as "no bus". The constructor
// blocks until the daemon has printed its address, so a non-empty address can be connected to at
// once.
PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (daemon.isEmpty()) return;
    // --nofork keeps the daemon as this QProcess's own child, so that the destructor's kill
    // reaches it. --print-address writes the address to standard output.
    daemon_.start(daemon, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
    if (!daemon_.waitForStarted(30000)) return;
    // Output may arrive in pieces, so this waits for a full line. The 30 seconds apply to each
    // wait, not to the whole loop.
    while (!daemon_.canReadLine())
        if (!daemon_.waitForReadyRead(30000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

// The named connections are dropped before the daemon is killed, while their bus still exists.
// Waiting after the kill lets QProcess collect the child before it is destroyed itself.
PrivateBus::~PrivateBus()
{
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(30000);
    }
}

// QtDBus keeps connections by name, so the portal and its client need different names to be
// separate peers on the bus. The name is remembered for the destructor.
QDBusConnection PrivateBus::connect(const QString& name)
{
    names_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

// QtDBus can marshal custom types only after they are registered, so that comes first. The object
// is registered before the service name, so a client that sees the name finds something behind it;
// if the object fails, the name is not claimed. SubPath also brings in messages for paths below,
// such as a session's Close.
FakeShortcutPortal::FakeShortcutPortal(QDBusConnection bus, Mode mode, QString trigger)
    : bus_(std::move(bus)), mode_(mode), trigger_(std::move(trigger))
{
    PortalShortcut::registerTypes();
    registered_ = bus_.registerVirtualObject(QString::fromLatin1(PortalShortcut::path), this,
                                             QDBusConnection::SubPath) &&
                  bus_.registerService(QString::fromLatin1(PortalShortcut::service));
}

FakeShortcutPortal::~FakeShortcutPortal()
{
    bus_.unregisterService(QString::fromLatin1(PortalShortcut::service));
    bus_.unregisterObject(QString::fromLatin1(PortalShortcut::path), QDBusConnection::UnregisterTree);
}

// Required by QDBusVirtualObject. Empty means no extra introspection data; calls are still
// handled.
QString FakeShortcutPortal::introspect(const QString&) const
{
    return {};
}

// Built from what the client bound, but with trigger_ as the trigger for all entries. The client's
// preferred trigger is not echoed, so a test can tell the reported one from the requested one.
QList<PortalShortcutEntry> FakeShortcutPortal::reported() const
{
    QList<PortalShortcutEntry> list;
    for (const PortalShortcutEntry& entry : bound) {
        QVariantMap properties;
        properties.insert(u"description"_s, entry.properties.value(u"description"_s));
        properties.insert(u"trigger_description"_s, trigger_);
        list.append({entry.id, properties});
    }
    return list;
}

// Answers in two steps: the reply carries the request's path, then a Response signal on that path
// carries the outcome. The path comes from the caller's unique name and its token: ":1.42" with
// token "t" ends in "1_42/t". A client can therefore work it out and subscribe before calling.
void FakeShortcutPortal::respond(const QDBusMessage& call, const QString& token, uint code,
                                 const QVariantMap& results)
{
    QString sender = call.service().mid(1);
    sender.replace(u'.', u'_');
    const QString request = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' + token;
    bus_.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage response =
        QDBusMessage::createSignal(request, u"org.freedesktop.portal.Request"_s, u"Response"_s);
    response << code << results;
    bus_.send(response);
}

// True means the message was answered here; false leaves it to QtDBus, which replies with an
// error. Property reads and Close come before the interface check because they arrive on
// interfaces of their own.
bool FakeShortcutPortal::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    // The property's name is not looked at: any Get on the shortcut interface yields 1, wrapped in
    // a variant as Properties.Get requires.
    if (message.interface() == u"org.freedesktop.DBus.Properties"_s && member == u"Get"_s) {
        if (mode_ == Mode::noInterface || args.value(0).toString() != QLatin1String(PortalShortcut::interface)) {
            bus_.send(message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownInterface"_s, u"no such"_s));
            return true;
        }
        bus_.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
        return true;
    }
    if (message.interface() == u"org.freedesktop.portal.Session"_s && member == u"Close"_s) {
        // Just the latest session counts. A Close for another path is still answered but leaves
        // the counter alone.
        if (message.path() == session) ++closed;
        bus_.send(message.createReply());
        return true;
    }
    if (message.interface() != QLatin1String(PortalShortcut::interface) || mode_ == Mode::noInterface) return false;
    // The session path is built like a request path but from session_handle_token, while
    // handle_token names the request that delivers it.
    if (member == u"CreateSession"_s) {
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        session = u"/org/freedesktop/portal/desktop/session/"_s + sender + u'/' +
                  options.value(u"session_handle_token"_s).toString();
        QVariantMap results;
        results.insert(u"session_handle"_s, session);
        respond(message, options.value(u"handle_token"_s).toString(), 0, results);
        return true;
    }
    // The size check guards at(1) and at(3); a shorter call falls through to false. The entries
    // are stored before the mode is checked, so a declined bind can be inspected too.
    if (member == u"BindShortcuts"_s && args.size() >= 4) {
        bound = qdbus_cast<QList<PortalShortcutEntry>>(args.at(1));
        const QVariantMap options = qdbus_cast<QVariantMap>(args.at(3));
        if (mode_ == Mode::declines) {
            respond(message, options.value(u"handle_token"_s).toString(), 1, {});
            return true;
        }
        QVariantMap results;
        results.insert(u"shortcuts"_s, QVariant::fromValue(reported()));
        respond(message, options.value(u"handle_token"_s).toString(), 0, results);
        return true;
    }
    return false;
}

// The id is not checked against the bound entries, so a test can send a foreign one and see that
// the client ignores it.
void FakeShortcutPortal::activate(const QString& id)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(PortalShortcut::path),
                                                     QString::fromLatin1(PortalShortcut::interface), u"Activated"_s);
    signal << QVariant::fromValue(QDBusObjectPath(session)) << id
           << qulonglong(QDateTime::currentMSecsSinceEpoch()) << QVariantMap();
    bus_.send(signal);
}

// The trigger is stored before reported() is called, so the signal and any later bind carry the
// new one.
void FakeShortcutPortal::changeTrigger(const QString& trigger)
{
    trigger_ = trigger;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(PortalShortcut::path),
                                                     QString::fromLatin1(PortalShortcut::interface),
                                                     u"ShortcutsChanged"_s);
    signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(reported());
    bus_.send(signal);
}

}  // namespace vireko::test
