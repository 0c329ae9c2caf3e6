// The anonymous machine identifier: normalising, the id files, and the fallback kept in the user defaults.
#include "core/model/MachineID.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class MachineIDTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    MachineID::Sources sources(const QByteArray& etc, const QByteArray& dbus, UserDefaults& store)
    {
        MachineID::Sources s;
        const QString tag =
            QString::fromLatin1(QTest::currentDataTag()) + QString::fromLatin1(QTest::currentTestFunction());
        s.idFiles = {dir_.filePath(tag + u"-etc"_s), dir_.filePath(tag + u"-dbus"_s)};
        if (!etc.isNull()) test::writeFile(s.idFiles[0], etc);
        if (!dbus.isNull()) test::writeFile(s.idFiles[1], dbus);
        s.defaults = &store;
        return s;
    }

private Q_SLOTS:
    void hashNormalises()
    {
        const auto plain = MachineHash::hash(u"4C4C4544-0042-3510-8058-B4C04F4E4A32"_s);
        QVERIFY(plain.has_value());
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(*plain).hasMatch());
        QCOMPARE(MachineHash::hash(u"  4c4c4544-0042-3510-8058-b4c04f4e4a32\n"_s), plain);
        QVERIFY(MachineHash::hash(u"other"_s) != plain);
        QVERIFY(!MachineHash::hash(u""_s).has_value());
        QVERIFY(!MachineHash::hash(u" \n\t "_s).has_value());
    }

    void idFilesInOrder_data()
    {
        QTest::addColumn<QByteArray>("etc");
        QTest::addColumn<QByteArray>("dbus");
        QTest::addColumn<QString>("used");  // the id hashed; empty for the fallback
        QTest::newRow("etc") << QByteArray("0123abcd\n") << QByteArray("ffff\n") << u"0123abcd"_s;
        QTest::newRow("etc missing") << QByteArray() << QByteArray("ffff\n") << u"ffff"_s;
        QTest::newRow("etc empty") << QByteArray("") << QByteArray("ffff") << u"ffff"_s;
        QTest::newRow("etc uninitialized")
            << QByteArray("uninitialized\n") << QByteArray("ffff") << u"ffff"_s;
        QTest::newRow("neither") << QByteArray() << QByteArray(" \n") << QString();
    }
    void idFilesInOrder()
    {
        QFETCH(QByteArray, etc);
        QFETCH(QByteArray, dbus);
        QFETCH(QString, used);
        UserDefaults store(
            dir_.filePath(u"defaults-%1.json"_s.arg(QString::fromLatin1(QTest::currentDataTag()))));
        const QString id = MachineID::compute(sources(etc, dbus, store));
        if (!used.isEmpty()) {
            QCOMPARE(id, *MachineHash::hash(used));
            // A readable id leaves the user defaults alone.
            QVERIFY(!QFile::exists(store.path()));
            return;
        }
        const auto fallback = store.value(MachineID::fallbackKey);
        QVERIFY(fallback && fallback->text());
        QVERIFY(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                    .match(*fallback->text())
                    .hasMatch());
        QCOMPARE(id, *MachineHash::hash(*fallback->text()));
        // The next launch reuses it.
        QCOMPARE(MachineID::compute(sources(etc, dbus, store)), id);
    }

    void storedFallbackIsKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kept") << u"A1B2C3D4-0000-4000-8000-000000000001"_s
                              << u"A1B2C3D4-0000-4000-8000-000000000001"_s;
        QTest::newRow("blank replaced") << u"  "_s << u"11111111-2222-4333-8444-555555555555"_s;
    }
    void storedFallbackIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        UserDefaults store(
            dir_.filePath(u"kept-%1.json"_s.arg(QString::fromLatin1(QTest::currentDataTag()))));
        QVERIFY(store.set(MachineID::fallbackKey, stored));
        MachineID::Sources s = sources({}, {}, store);
        s.newUUID = [] { return u"11111111-2222-4333-8444-555555555555"_s; };
        QCOMPARE(MachineID::compute(s), *MachineHash::hash(expected));
        QCOMPARE(store.value(MachineID::fallbackKey), DefaultsValue(expected));
    }
};

VIREKO_TEST(MachineIDTest)
#include "MachineIDTest.moc"
