// The desktop's reduce-motion and contrast settings: the portal's replies unwrapped, the two GNOME keys
// mapped, and a round trip through a settings portal of our own on a private session bus.
#include "app/canvas/DesktopSettings.h"
#include "tests/support/TestRegistry.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace vireko;

namespace {

// Answers Read as the portal does: the value inside a variant inside the reply's variant.
class FakePortal : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The parent is the object that gets exported: it owns the adaptor, and registering it on a
    // bus publishes this interface with it.
    explicit FakePortal(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    // Keyed by group and key joined with a slash, the form Read builds from its two arguments, as
    // in "org.gnome.desktop.interface/enable-animations".
    QHash<QString, QVariant> values;
public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(group + QLatin1Char('/') + key))));
    }
};

}  // namespace

class DesktopSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repliesAreUnwrapped_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");  // -1: no boolean
        QTest::newRow("plain") << QVariant(true) << 1;
        QTest::newRow("in a variant") << QVariant::fromValue(QDBusVariant(false)) << 0;
        QTest::newRow("twice wrapped")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(true)))) << 1;
        // QVariant would convert this text, and the number below, to true. Both must still give no
        // value, so the type has to be checked, not converted.
        QTest::newRow("text") << QVariant(QStringLiteral("true")) << -1;
        QTest::newRow("number") << QVariant(1) << -1;
        QTest::newRow("nothing") << QVariant() << -1;
    }
    void repliesAreUnwrapped()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const auto got = DesktopSettings::boolean(value);
        // The -1 rows stop here: expected >= 0 is false, so the result must be empty and the value
        // comparison below is skipped.
        QCOMPARE(got.has_value(), expected >= 0);
        if (got) QCOMPARE(int(*got), expected);
    }

    void gnomeKeysMapToTheSettings()
    {
        // A connection made from a name nobody opened is not connected, so the settings change
        // only through the direct apply calls below.
        DesktopSettings settings(QDBusConnection(QStringLiteral("no bus")));
        settings.start();  // no bus: nothing happens, both stay off
        QVERIFY(!settings.reduceMotion());
        QVERIFY(!settings.increaseContrast());
        QSignalSpy changed(&settings, &DesktopSettings::changed);
        // This key has the opposite sense to the setting: animations disabled means reduceMotion
        // on. The high-contrast key below maps straight across.
        QVERIFY(settings.apply(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                               false));
        QVERIFY(settings.reduceMotion());
        QVERIFY(settings.apply(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"),
                               true));
        QVERIFY(settings.increaseContrast());
        QCOMPARE(changed.count(), 2);
        // The same value again, another key, or a value that is no boolean changes nothing.
        QVERIFY(settings.apply(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                               false));
        // The result of apply tells whether the key and value were understood, not whether
        // anything changed: the repeated false above returned true, while these two calls return
        // false.
        QVERIFY(!settings.apply(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("gtk-theme"), true));
        QVERIFY(!settings.apply(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"),
                                QStringLiteral("yes")));
        QCOMPARE(changed.count(), 2);
        // The rejected text left the earlier true in place instead of resetting it.
        QVERIFY(settings.increaseContrast());
    }

    void followsThePortal()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed");
        QProcess bus;
        // Without forking, the daemon stays the child that bus.kill() ends later. It prints its
        // address on standard output, the line read below to connect both sides.
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        {
            // This inner scope ends the settings, the exported object and both connection handles
            // before the named connections are closed below.
            QDBusConnection portalBus = QDBusConnection::connectToBus(address, QStringLiteral("portal side"));
            QVERIFY(portalBus.isConnected());
            QObject object;
            auto* portal = new FakePortal(&object);
            // False here must turn reduceMotion on, which proves the reply arrived. High contrast
            // starts off so that the later signal has something to change.
            portal->values.insert(QStringLiteral("org.gnome.desktop.interface/enable-animations"), false);
            portal->values.insert(QStringLiteral("org.gnome.desktop.a11y.interface/high-contrast"), false);
            // Object and service are in place before start(), so the first reads find an answer.
            QVERIFY(portalBus.registerObject(QString::fromLatin1(DesktopSettings::path), &object));
            QVERIFY(portalBus.registerService(QString::fromLatin1(DesktopSettings::service)));

            DesktopSettings settings(QDBusConnection::connectToBus(address, QStringLiteral("our side")));
            settings.start();
            // Both sides live in this thread, so the reply needs a running event loop. QTRY_VERIFY
            // keeps it turning while it waits.
            QTRY_VERIFY(settings.reduceMotion());
            QVERIFY(!settings.increaseContrast());

            QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DesktopSettings::path),
                                                             QString::fromLatin1(DesktopSettings::interface),
                                                             QStringLiteral("SettingChanged"));
            // The signal carries its value in one variant, where a Read reply has two. Both forms
            // must unwrap to the same boolean.
            signal << QStringLiteral("org.gnome.desktop.a11y.interface") << QStringLiteral("high-contrast")
                   << QVariant::fromValue(QDBusVariant(true));
            QVERIFY(portalBus.send(signal));
            QTRY_VERIFY(settings.increaseContrast());
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("portal side"));
        QDBusConnection::disconnectFromBus(QStringLiteral("our side"));
        bus.kill();
        // Waits for the killed daemon to end, so that the QProcess is not destroyed while its
        // child still runs.
        bus.waitForFinished();
    }
};

VIREKO_TEST(DesktopSettingsTest)
#include "DesktopSettingsTest.moc"
