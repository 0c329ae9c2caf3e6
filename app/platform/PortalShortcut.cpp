// The GlobalShortcuts portal's session, bind and activation, over Qt D-Bus.
#include "app/platform/PortalShortcut.h"

#include "core/model/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <atomic>

namespace vireko {

// Obtains one global shortcut from the desktop portal through a chain of asynchronous steps: query
// the interface version, create a session, bind the shortcut, then listen for activations. step_
// records which step is under way, so late answers to an earlier one are dropped, and state_ holds
// the outcome that setState() reports through onChanged. CreateSession and BindShortcuts deliver
// their results in a Response signal on a separate request object, not in the call's reply;
// callWithRequest() and response() handle that for both. The two stream operators define the wire
// form of a shortcut entry, an id and its properties.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

// Must read the fields in the order the writing operator puts them.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

namespace {

constexpr const char* requestInterface = "org.freedesktop.portal.Request";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";

// The unique name without its colon and with dots as underscores, as the portal names its objects.
QString senderElement(const QDBusConnection& bus)
{
    // For example, ":1.42" becomes "1_42".
    QString name = bus.baseService();
    if (name.startsWith(QLatin1Char(':'))) name.remove(0, 1);
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString nextToken()
{
    // The process id and a running count keep tokens distinct, so two requests from this process
    // never share an object path: process 4321 starts with "vireko_4321_1".
    static std::atomic<int> counter{0};
    return QStringLiteral("vireko_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// A value that arrived as a string or an object path.
QString pathText(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

}  // namespace

void PortalShortcut::registerTypes()
{
    // A static initialiser runs once however many shortcuts are made. Qt D-Bus cannot marshal the
    // entry list sent by bind() until both types are registered.
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
        return true;
    }();
    (void)done;
}

// The path can be computed before the call is made, which lets callWithRequest() subscribe ahead
// of it. Sender "1_42" and token "vireko_4321_1" end the path as "request/1_42/vireko_4321_1".
QString PortalShortcut::requestPath(const QDBusConnection& bus, const QString& token)
{
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + senderElement(bus) + QLatin1Char('/') + token;
}

QString PortalShortcut::sessionPath(const QDBusConnection& bus, const QString& token)
{
    return QStringLiteral("/org/freedesktop/portal/desktop/session/") + senderElement(bus) + QLatin1Char('/') + token;
}

PortalShortcut::PortalShortcut(const QDBusConnection& bus, const QString& description,
                               std::optional<QString> preferredTrigger, std::function<void()> action,
                               QObject* parent)
    : QObject(parent),
      bus_(bus),
      description_(description),
      preferred_(std::move(preferredTrigger)),
      action_(std::move(action))
{
    registerTypes();
    // With no bus the outcome is known at once, and no call is started.
    if (!bus_.isConnected()) {
        state_ = State::unavailable;
        return;
    }
    // Whether the portal offers the interface at all: its version property.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QString::fromLatin1(interface) << QStringLiteral("version");
    // The watcher is a child of this object, so a reply that comes after destruction calls
    // nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (step_ != Step::version) return;
        if (w->isError()) {
            Log::write(Log::Category::app, Log::Level::info,
                       QStringLiteral("no global shortcuts portal: ") + w->error().message());
            return setState(State::unavailable);
        }
        createSession();
    });
}

PortalShortcut::~PortalShortcut()
{
    stopListening();
    // Closing the session ends the binding on the portal's side. NoBlock sends the message without
    // waiting for an answer, so destruction does not hang on a slow portal.
    if (!session_.isEmpty() && bus_.isConnected())
        bus_.call(QDBusMessage::createMethodCall(QString::fromLatin1(service), session_,
                                                 QString::fromLatin1(sessionInterface), QStringLiteral("Close")),
                  QDBus::NoBlock);
}

void PortalShortcut::createSession()
{
    step_ = Step::create;
    // Connected before the session exists; the slots compare the session handle and ignore
    // anything that arrives before the state is bound. The flag prevents a second connection,
    // which would deliver each signal twice.
    if (!signalsConnected_) {
        // Activations and later trigger changes of our session.
        bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                     QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
        bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                     QStringLiteral("ShortcutsChanged"), this, SLOT(shortcutsChanged(QDBusMessage)));
        signalsConnected_ = true;
    }
    const QString token = nextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    // One token can serve both options because requests and sessions live under different path
    // prefixes.
    options.insert(QStringLiteral("session_handle_token"), token);
    callWithRequest(QStringLiteral("CreateSession"), {options}, token);
}

void PortalShortcut::bind()
{
    // Needs session_ to be set, so it runs only after a successful CreateSession response.
    step_ = Step::bind;
    QVariantMap properties;
    properties.insert(QStringLiteral("description"), description_);
    // The preferred trigger is only a suggestion to the portal; the one in effect is read from the
    // results.
    if (preferred_) properties.insert(QStringLiteral("preferred_trigger"), *preferred_);
    const QList<PortalShortcutEntry> shortcuts{{QString::fromLatin1(shortcutId), properties}};
    const QString token = nextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    callWithRequest(QStringLiteral("BindShortcuts"),
                    {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString(),
                     options},
                    token);
}

void PortalShortcut::callWithRequest(const QString& method, const QList<QVariant>& arguments, const QString& token)
{
    // Listening before the call, so a quick response cannot be missed.
    stopListening();
    request_ = requestPath(bus_, token);
    bus_.connect(QString::fromLatin1(service), request_, QString::fromLatin1(requestInterface),
                 QStringLiteral("Response"), this, SLOT(response(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Captured by value, because step_ may have moved on by the time the reply arrives.
    const Step step = step_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, step](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // The Response signal can be handled before this reply. After CreateSession, bind() has
        // then already put its own path in request_, and the old reply must not replace it.
        if (step_ != step) return;
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            Log::write(Log::Category::app, Log::Level::error,
                       QStringLiteral("the global shortcuts portal failed: ") + reply.error().message());
            stopListening();
            step_ = Step::done;
            // A failure to create a session counts as the portal being unavailable, a failure to
            // bind as a refusal.
            return setState(step == Step::create ? State::unavailable : State::refused);
        }
        // Older portals name the request object themselves: listen there instead.
        const QString actual = reply.value().path();
        if (!actual.isEmpty() && actual != request_) {
            stopListening();
            request_ = actual;
            bus_.connect(QString::fromLatin1(service), request_, QString::fromLatin1(requestInterface),
                         QStringLiteral("Response"), this, SLOT(response(QDBusMessage)));
        }
    });
}

void PortalShortcut::stopListening()
{
    if (request_.isEmpty()) return;
    // Disconnecting needs the same service, path, interface and slot as connecting did, so
    // request_ is cleared only afterwards. An empty request_ means that no request is being
    // listened for.
    bus_.disconnect(QString::fromLatin1(service), request_, QString::fromLatin1(requestInterface),
                    QStringLiteral("Response"), this, SLOT(response(QDBusMessage)));
    request_.clear();
}

void PortalShortcut::response(const QDBusMessage& message)
{
    // Drops a response from a request that has been given up, and a message too short to hold both
    // the code and the results.
    if (message.path() != request_ || message.arguments().size() < 2) return;
    const uint code = message.arguments().at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    // A request answers once. This comes after the path comparison because it clears request_, and
    // before bind(), which sets a new one.
    stopListening();
    // Zero is success. A code of 1 during the bind step, for instance, ends as refused; the same
    // code while creating ends as unavailable.
    if (code != 0) {
        Log::write(Log::Category::app, Log::Level::info,
                   QStringLiteral("the global shortcuts portal declined (response %1)").arg(code));
        const bool creating = step_ == Step::create;
        step_ = Step::done;
        return setState(creating ? State::unavailable : State::refused);
    }
    if (step_ == Step::create) {
        // The handle is taken from the results, not computed, and later signals are matched
        // against it.
        session_ = pathText(results.value(QStringLiteral("session_handle")));
        if (session_.isEmpty()) {
            step_ = Step::done;
            return setState(State::unavailable);
        }
        return bind();
    }
    if (step_ == Step::bind) {
        step_ = Step::done;
        // Fills trigger_ before the log line and before setState(), so a listener told of the
        // bound state can already read it.
        readShortcuts(results.value(QStringLiteral("shortcuts")));
        Log::write(Log::Category::app, Log::Level::info,
                   QStringLiteral("global shortcut bound through the desktop portal: ") +
                       trigger_.value_or(QStringLiteral("no trigger yet")));
        setState(State::bound);
    }
}

void PortalShortcut::readShortcuts(const QVariant& list)
{
    QList<PortalShortcutEntry> entries;
    // A nested list inside a variant map usually arrives still marshalled, as a QDBusArgument, and
    // has to be decoded; the other branch takes a value that is already a list or converts to one.
    if (list.userType() == qMetaTypeId<QDBusArgument>())
        entries = qdbus_cast<QList<PortalShortcutEntry>>(list.value<QDBusArgument>());
    else if (list.canConvert<QList<PortalShortcutEntry>>())
        entries = list.value<QList<PortalShortcutEntry>>();
    // Cleared first, so a list without our entry, or with a blank description, leaves no old
    // trigger behind. The shortcut can still be bound then.
    trigger_.reset();
    for (const PortalShortcutEntry& entry : entries) {
        if (entry.id != QLatin1String(shortcutId)) continue;
        const QString text = entry.properties.value(QStringLiteral("trigger_description")).toString().trimmed();
        if (!text.isEmpty()) trigger_ = text;
    }
}

void PortalShortcut::activated(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (state_ != State::bound || args.size() < 2) return;
    // The signal is not tied to one session, so both the session and the shortcut id must match
    // before the action runs.
    if (pathText(args.at(0)) != session_ || args.at(1).toString() != QLatin1String(shortcutId)) return;
    if (action_) action_();
}

void PortalShortcut::shortcutsChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (state_ != State::bound || args.size() < 2 || pathText(args.at(0)) != session_) return;
    // Kept for comparison, since readShortcuts() overwrites trigger_; listeners hear only of a
    // real difference.
    const auto before = trigger_;
    readShortcuts(args.at(1));
    if (trigger_ != before && onChanged) onChanged();
}

void PortalShortcut::setState(State state)
{
    // Repeating the current state is silent. Otherwise the new state is stored before the
    // callback, so the callback reads the new value.
    if (state == state_) return;
    state_ = state;
    if (onChanged) onChanged();
}

}  // namespace vireko
