// The key table: X key codes and Qt keys to stored macOS key codes, and the modifier masks.
#include "core/model/KeyTable.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

class KeyTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data()
    {
        // X key code (evdev + 8), the Qt key of the same key, and the stored macOS code.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("mac");
        QTest::newRow("space") << 65 << int(Qt::Key_Space) << 49;
        QTest::newRow("escape") << 9 << int(Qt::Key_Escape) << 53;
        QTest::newRow("return") << 36 << int(Qt::Key_Return) << 36;
        QTest::newRow("tab") << 23 << int(Qt::Key_Tab) << 48;
        QTest::newRow("backspace is delete") << 22 << int(Qt::Key_Backspace) << 51;
        QTest::newRow("delete is forward delete") << 119 << int(Qt::Key_Delete) << 117;
        QTest::newRow("left") << 113 << int(Qt::Key_Left) << 123;
        QTest::newRow("right") << 114 << int(Qt::Key_Right) << 124;
        QTest::newRow("down") << 116 << int(Qt::Key_Down) << 125;
        QTest::newRow("up") << 111 << int(Qt::Key_Up) << 126;
        QTest::newRow("V") << 55 << int(Qt::Key_V) << 9;
        QTest::newRow("A") << 38 << int(Qt::Key_A) << 0;
        QTest::newRow("Q") << 24 << int(Qt::Key_Q) << 12;
        QTest::newRow("Z") << 52 << int(Qt::Key_Z) << 6;
        QTest::newRow("M") << 58 << int(Qt::Key_M) << 46;
        QTest::newRow("1") << 10 << int(Qt::Key_1) << 18;
        QTest::newRow("5") << 14 << int(Qt::Key_5) << 23;
        QTest::newRow("0") << 19 << int(Qt::Key_0) << 29;
        QTest::newRow("F1") << 67 << int(Qt::Key_F1) << 122;
        QTest::newRow("F5") << 71 << int(Qt::Key_F5) << 96;
        QTest::newRow("F12") << 96 << int(Qt::Key_F12) << 111;
        QTest::newRow("minus") << 20 << int(Qt::Key_Minus) << 27;
        QTest::newRow("comma") << 59 << int(Qt::Key_Comma) << 43;
        QTest::newRow("period") << 60 << int(Qt::Key_Period) << 47;
        QTest::newRow("slash") << 61 << int(Qt::Key_Slash) << 44;
        QTest::newRow("grave") << 49 << int(Qt::Key_QuoteLeft) << 50;
        QTest::newRow("home") << 110 << int(Qt::Key_Home) << 115;
        QTest::newRow("page down") << 117 << int(Qt::Key_PageDown) << 121;
    }
    void keys()
    {
        QFETCH(int, x);
        QFETCH(int, qtKey);
        QFETCH(int, mac);
        QCOMPARE(KeyTable::macFromX(quint32(x)), std::optional<quint32>(quint32(mac)));
        QCOMPARE(KeyTable::xFromMac(quint32(mac)), std::optional<quint32>(quint32(x)));
        QCOMPARE(KeyTable::macFromQtKey(qtKey), std::optional<quint32>(quint32(mac)));
        // A real event is read by its place, a synthetic one (scan code 0) by its meaning.
        QCOMPARE(KeyTable::macFromEvent(quint32(x), Qt::Key_unknown), std::optional<quint32>(quint32(mac)));
        QCOMPARE(KeyTable::macFromEvent(0, qtKey), std::optional<quint32>(quint32(mac)));
    }

    void everyKeyHasOnePlace()
    {
        // Two rows with the same macOS code would make a stored key grab the wrong X key.
        int mapped = 0;
        for (quint32 x = 0; x < 256; ++x) {
            const auto mac = KeyTable::macFromX(x);
            if (!mac) continue;
            ++mapped;
            QCOMPARE(KeyTable::xFromMac(*mac), std::optional<quint32>(x));
        }
        QVERIFY(mapped > 100);
    }

    void unknownKeys()
    {
        QCOMPARE(KeyTable::macFromX(0), std::nullopt);
        QCOMPARE(KeyTable::macFromX(7), std::nullopt);
        QCOMPARE(KeyTable::macFromX(255), std::nullopt);
        QCOMPARE(KeyTable::xFromMac(200), std::nullopt);
        QCOMPARE(KeyTable::macFromQtKey(Qt::Key_MediaPlay), std::nullopt);
        QCOMPARE(KeyTable::macFromEvent(0, Qt::Key_unknown), std::nullopt);
    }

    void modifiers_data()
    {
        QTest::addColumn<quint32>("carbon");
        QTest::addColumn<int>("xState");
        QTest::addColumn<int>("qt");
        QTest::newRow("none") << 0u << 0 << 0;
        QTest::newRow("control") << 4096u << 0x4 << int(Qt::ControlModifier);
        QTest::newRow("option is alt") << 2048u << 0x8 << int(Qt::AltModifier);
        QTest::newRow("shift") << 512u << 0x1 << int(Qt::ShiftModifier);
        QTest::newRow("command is super") << 256u << 0x40 << int(Qt::MetaModifier);
        QTest::newRow("control option, the default")
            << 6144u << 0xc << int(Qt::ControlModifier | Qt::AltModifier);
        QTest::newRow("all four") << 6912u << 0x4d
                                  << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                                         Qt::MetaModifier);
    }
    void modifiers()
    {
        QFETCH(quint32, carbon);
        QFETCH(int, xState);
        QFETCH(int, qt);
        const KeyModifiers m = KeyTable::fromCarbon(carbon);
        QCOMPARE(KeyTable::carbon(m), carbon);
        QCOMPARE(int(KeyTable::x(m)), xState);
        QCOMPARE(KeyTable::fromX(quint16(xState)), m);
        QCOMPARE(int(KeyTable::qt(m)), qt);
        QCOMPARE(KeyTable::fromQt(Qt::KeyboardModifiers(qt)), m);
    }

    void lockBitsAreNoModifiers()
    {
        // Caps Lock in the stored mask and Lock/Num Lock in an X state say nothing about the combination.
        QCOMPARE(KeyTable::fromCarbon(KeyTable::carbonCapsLock | KeyTable::carbonControl),
                 KeyTable::fromCarbon(KeyTable::carbonControl));
        QCOMPARE(KeyTable::fromX(0x4 | 0x2 | 0x10), KeyTable::fromX(0x4));
    }

    void modifierBitsFollowTheMapping()
    {
        // A server that puts Alt on Mod3 and Super on Mod2.
        const XModifierBits bits{0x20, 0x10};
        const KeyModifiers m{true, true, false, true};
        QCOMPARE(int(KeyTable::x(m, bits)), 0x4 | 0x20 | 0x10);
        QCOMPARE(KeyTable::fromX(0x4 | 0x20 | 0x10, bits), m);
        QCOMPARE(KeyTable::fromX(0x8, bits), KeyModifiers{});
    }
};

VIREKO_TEST(KeyTableTest)
#include "KeyTableTest.moc"
