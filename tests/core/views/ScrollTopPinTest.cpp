// The turn grid's pin to the top: when it holds, when it lets go and when it snaps back.
#include "core/views/ScrollTopPin.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// Each case starts from a fresh `ScrollTopPin`, so state carries over only within a method. The
// tables feed `hold` a scroll offset and `wheel` a single event, while `transitions` walks one pin
// through a chain in which each step relies on the state the last one left. The returned flags
// differ in meaning: `wheel` answers true when it lets go, the other changes when the grid has to
// snap back.
class ScrollTopPinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hold_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("expected");
        QTest::newRow("pinned, content grew") << true << 120.0 << 0.0;
        QTest::newRow("pinned, pulled above") << true << -3.0 << 0.0;
        // A pinned offset of 0.4 comes back unchanged, while -3 and 120 both become 0: small drift
        // is left alone in place of being corrected.
        QTest::newRow("pinned, within tolerance") << true << 0.4 << 0.4;
        QTest::newRow("unpinned arrivals keep the place") << false << 120.0 << 120.0;
    }
    void hold()
    {
        QFETCH(bool, pinned);
        QFETCH(double, offset);
        QFETCH(double, expected);
        ScrollTopPin pin;
        pin.setPinned(pinned);
        QCOMPARE(pin.hold(offset), expected);
    }

    void wheel_data()
    {
        QTest::addColumn<double>("deltaY");
        QTest::addColumn<bool>("began");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("unpins");
        QTest::newRow("vertical step") << -15.0 << false << true << true;
        QTest::newRow("horizontal only") << 0.0 << false << true << false;
        // The start of a gesture lets go even at a delta of 0; the same delta without a start, in
        // the row above, does not.
        QTest::newRow("gesture begins flat") << 0.0 << true << true << true;
        QTest::newRow("outside the view") << -15.0 << false << false << false;
    }
    void wheel()
    {
        QFETCH(double, deltaY);
        QFETCH(bool, began);
        QFETCH(bool, inside);
        QFETCH(bool, unpins);
        ScrollTopPin pin;
        QCOMPARE(pin.wheel(deltaY, began, inside), unpins);
        QCOMPARE(pin.pinned(), !unpins);
        // Once let go, further turns report nothing.
        if (unpins) QVERIFY(!pin.wheel(deltaY, began, inside));
    }

    void transitions()
    {
        ScrollTopPin pin;
        QVERIFY(pin.pinned());
        QVERIFY(!pin.setPinned(true));  // already pinned: no snap
        QVERIFY(!pin.selectionChanged(false));
        QVERIFY(pin.pinned());
        QVERIFY(!pin.selectionChanged(true));
        QVERIFY(!pin.pinned());
        QVERIFY(!pin.drawerChanged(true));  // opening on a display leaves it
        QVERIFY(!pin.pinned());
        QVERIFY(pin.drawerChanged(false));  // closing sets it and snaps
        QVERIFY(pin.pinned());
        // Lets go once more so that the first `groupChanged` has a pin to restore; the second
        // finds it set and asks for no snap.
        pin.wheel(-1, false, true);
        QVERIFY(pin.groupChanged());
        QVERIFY(!pin.groupChanged());
        QVERIFY(!pin.setPinned(false));  // letting go never moves
    }
};

VIREKO_TEST(ScrollTopPinTest)
#include "ScrollTopPinTest.moc"
