/*
 * Keeps two atomic flags in step with the desktop. The owner calls start once, which subscribes to
 * changes and sends two asynchronous reads; replies and signals both end in apply, which unwraps
 * the value, stores it and emits changed if the flag differs. A failed or unusable answer leaves
 * the flag as it was.
 */
#include "app/canvas/DesktopSettings.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vireko {

DesktopSettings::DesktopSettings(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {}

void DesktopSettings::start()
{
    if (!bus_.isConnected()) return;
    // Subscribing before reading means a change made while the reads are under way is not missed.
    bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                 QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(QString::fromLatin1(interfaceNamespace), QStringLiteral("enable-animations"));
    read(QString::fromLatin1(a11yNamespace), QStringLiteral("high-contrast"));
}

void DesktopSettings::read(const QString& group, const QString& key)
{
    // Read answers on every portal version (ReadOne came later); its value arrives wrapped once more.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("Read"));
    call << group << key;
    // As a child of this object, the watcher is destroyed with it, so a late reply cannot reach a
    // dead receiver.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        // Deletion is deferred because the watcher is still emitting its signal.
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        apply(group, key, reply.arguments().constFirst());
    });
}

void DesktopSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    apply(group, key, value.variant());
}

std::optional<bool> DesktopSettings::boolean(const QVariant& value)
{
    QVariant v = value;
    // Each round removes one wrapper. A boolean wrapped twice takes two rounds and leaves the loop
    // on the third; one wrapped more than four times ends as no value.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.metaType() == QMetaType::fromType<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
            continue;
        }
        if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument arg = v.value<QDBusArgument>();
            if (arg.currentType() != QDBusArgument::VariantType) return std::nullopt;
            QDBusVariant inner;
            arg >> inner;
            v = inner.variant();
            continue;
        }
        break;
    }
    // The type must match exactly: a number or string is not converted to a boolean.
    if (v.metaType() == QMetaType::fromType<bool>()) return v.toBool();
    return std::nullopt;
}

bool DesktopSettings::apply(const QString& group, const QString& key, const QVariant& value)
{
    const std::optional<bool> on = boolean(value);
    if (!on) return false;
    bool before;
    if (group == QLatin1String(interfaceNamespace) && key == QLatin1String("enable-animations")) {
        // The setting has the opposite sense, so it is stored inverted. exchange returns the
        // former flag: a first answer of true stores false over false and emits nothing, but still
        // counts as handled.
        before = reduceMotion_.exchange(!*on);
        if (before != !*on) Q_EMIT changed();
        return true;
    }
    if (group == QLatin1String(a11yNamespace) && key == QLatin1String("high-contrast")) {
        before = increaseContrast_.exchange(*on);
        if (before != *on) Q_EMIT changed();
        return true;
    }
    return false;
}

}  // namespace vireko
