// Keep time of the built drawer content: warmed, kept while open, cooled after the keep time unless busy.
#include "core/display/DrawerLife.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

using Check = DrawerLife::Check;
using Displays = std::set<std::uint32_t>;

class DrawerLifeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void warmWhileClosed()
    {
        DrawerLife life(30);
        QVERIFY(!life.built());
        QVERIFY(life.warm(10, false, 1));
        QCOMPARE(life.coolAt(), std::optional(40.0));
        // Again: not new, but the keep time restarts from its own now.
        QVERIFY(!life.warm(12, false, 1));
        QCOMPARE(life.coolAt(), std::optional(42.0));
        QVERIFY(life.warm(13, false, 2));
        QCOMPARE(life.displays(), (Displays{1, 2}));
        QCOMPARE(life.coolAt(), std::optional(43.0));

        QCOMPARE(life.check(43 - 0.001, false), Check::wait(43));
        QCOMPARE(life.check(43, false), Check::cool());
        QVERIFY(!life.built());
        QVERIFY(!life.coolAt());
        QCOMPARE(life.check(50, false), Check::idle());
    }

    void keptWhileOpen()
    {
        DrawerLife life(30);
        life.warm(10, false, 1);
        QVERIFY(!life.warm(11, true, 1));
        QVERIFY(!life.coolAt());
        QCOMPARE(life.check(1000, false), Check::idle());
        QCOMPARE(life.displays(), Displays{1});

        life.closed(1000);
        QCOMPARE(life.coolAt(), std::optional(1030.0));
        QCOMPARE(life.check(1010, false), Check::wait(1030));
    }

    void busyRestartsTheKeep()
    {
        DrawerLife life(30);
        life.warm(0, false, 3);
        QCOMPARE(life.check(30, true), Check::wait(60));
        QCOMPARE(life.coolAt(), std::optional(60.0));
        QCOMPARE(life.displays(), Displays{3});
        QCOMPARE(life.check(75, false), Check::cool());
    }

    void nothingBuilt()
    {
        DrawerLife life(30);
        life.closed(5);
        QVERIFY(!life.coolAt());
        QCOMPARE(life.check(100, false), Check::idle());
        QCOMPARE(life, DrawerLife(30));
    }
};

VIREKO_TEST(DrawerLifeTest)
#include "DrawerLifeTest.moc"
