// Drawer life, visibility and seen marks of the shelf model, on a manual clock.
#include "tests/core/shelf/ShelfModelFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using Field = ShelfModel::Field;

class ShelfDrawerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seenAfterHalfASecond()
    {
        Harness h;
        h.deliver(shelf({"c", "a", "b", "d."}));
        h.openWith({"c", "a", "d"});
        h.scheduler.advance(0.499);
        QCOMPARE(h.takeCalls(), QStringList());
        h.scheduler.advance(0.002);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen a,c"});  // ascending, only the unread
        h.scheduler.advance(5);
        QCOMPARE(h.takeCalls(), QStringList());  // once per opening
    }

    void hidingRestartsTheHalfSecond()
    {
        Harness h;
        h.deliver(shelf({"a"}));
        h.openWith({"a"});
        h.scheduler.advance(0.4);
        h.model->setVisible({}, "strip", 1);
        h.model->setVisible({"a"}, "strip", 1);
        h.scheduler.advance(0.4);
        QCOMPARE(h.takeCalls(), QStringList());
        h.scheduler.advance(0.11);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen a"});
    }

    void closingDropsPartialTimes()
    {
        Harness h;
        h.deliver(shelf({"a"}));
        h.openWith({"a"});
        h.scheduler.advance(0.3);
        h.model->drawerChanged(std::nullopt);
        h.scheduler.advance(1);
        QCOMPARE(h.takeCalls(), QStringList());
        h.model->drawerChanged(1);
        h.scheduler.advance(0.3);
        QCOMPARE(h.takeCalls(), QStringList());
        h.scheduler.advance(0.21);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen a"});
    }

    void visibilityReportsOnlyRealChanges()
    {
        Harness h;
        h.deliver(shelf({"a"}));
        h.model->drawerChanged(1);
        h.model->setVisible({"a"}, "r", 1);
        h.scheduler.advance(0.3);
        h.model->setVisible({"a"}, "r", 1);  // the same ids: the timing goes on
        h.scheduler.advance(0.21);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen a"});
        // Counted appearances: one view of two leaving keeps the item visible.
        h.deliver(shelf({"a.", "b"}));
        h.model->itemAppeared("b", 1);
        h.model->itemAppeared("b", 1);
        h.model->itemDisappeared("b", 1);
        h.scheduler.advance(0.51);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen b"});
    }

    void dotsStayUntilTheTidyStep_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    void dotsStayUntilTheTidyStep()
    {
        QFETCH(double, scale);
        Harness h({}, scale);
        h.deliver(shelf({"a", "b"}));
        h.openWith({"a"});
        h.model->setSelectedItem(QString("a"));
        h.deliver(shelf({"a", "b", "c"}));  // arrives while open: gets a dot
        h.scheduler.advance(0.51);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen a"});
        h.deliver(shelf({"a.", "b", "c"}));
        QCOMPARE(h.model->signalUnread(), 2);
        QCOMPARE(h.model->unreadCount(), 3);
        QVERIFY(h.model->hasDot(h.model->visibleSnapshot().items.last()));
        h.model->drawerChanged(std::nullopt);
        h.scheduler.advance(0.1 * scale - 0.001);
        QCOMPARE(h.model->unreadCount(), 3);
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("a"));
        h.scheduler.advance(0.002);
        QCOMPARE(h.model->unreadCount(), 2);
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        QVERIFY(h.model->dotIDs().empty());
    }

    void reopeningBeforeTheTidyKeepsSelection()
    {
        Harness h;
        h.deliver(shelf({"a", "b"}));
        h.model->drawerChanged(1);
        h.model->setSelectedItem(QString("a"));
        h.model->drawerChanged(std::nullopt);
        h.scheduler.advance(0.05);
        h.deliver(shelf({"a.", "b"}));
        h.model->drawerChanged(2);
        h.scheduler.advance(1);
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("a"));
        QCOMPARE(h.model->dotIDs(), IdSet{"b"});  // the dots are those unread at the reopening
        // Moving to another display keeps the dots.
        h.deliver(shelf({"a.", "b."}));
        h.model->drawerChanged(1);
        QCOMPARE(h.model->dotIDs(), IdSet{"b"});
    }

    void closingResetsTheOpening()
    {
        Harness h;
        h.model->drawerChanged(1);
        h.model->pointerScrolled();
        QVERIFY(h.model->hoverFrozen());
        h.preview.open = true;
        h.compare.present();
        h.model->drawerChanged(std::nullopt);
        QCOMPARE(h.model->openScreen(), std::nullopt);
        QVERIFY(!h.model->hoverFrozen());
        QVERIFY(!h.preview.open);
        QVERIFY(!h.compare.isOpen());
        QCOMPARE(h.tips.resets, 1);
    }

    void coolDown_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("busy");
        QTest::newRow("idle") << 1.0 << "";
        QTest::newRow("idle, scale 2") << 2.0 << "";
        QTest::newRow("menu") << 1.0 << "menu";
        QTest::newRow("preview") << 1.0 << "preview";
        QTest::newRow("compare panel") << 1.0 << "compare";
        QTest::newRow("drag-out") << 1.0 << "drag";
    }
    void coolDown()
    {
        QFETCH(double, scale);
        QFETCH(QString, busy);
        Harness h({}, scale);
        const double keep = 30 * scale;
        QCOMPARE(h.model->drawer().keep(), keep);
        h.model->warmDrawer(1);  // warmed by hover, never opened
        QCOMPARE(h.model->drawerDisplays(), std::set<ShelfModel::Display>{1});
        QVERIFY(h.model->isDrawerOpen(1));
        h.model->drawerChanged(1);
        h.scheduler.advance(2 * keep);  // open: kept however long
        h.model->drawerChanged(std::nullopt);
        if (busy == "menu") h.model->setMenuOpen(true);
        if (busy == "preview") h.preview.open = true;
        if (busy == "compare") h.compare.visible = true;
        if (busy == "drag") h.dragOut.active = true;
        h.scheduler.advance(keep - 0.01);
        QVERIFY(h.model->isDrawerOpen(1));
        h.scheduler.advance(0.02);
        QCOMPARE(h.model->isDrawerOpen(1), !busy.isEmpty());
        if (busy.isEmpty()) return;
        h.scheduler.advance(keep);  // still busy: postponed again
        QVERIFY(h.model->isDrawerOpen(1));
        h.model->setMenuOpen(false);
        h.preview.open = false;
        h.compare.visible = false;
        h.dragOut.active = false;
        h.scheduler.advance(keep);
        QVERIFY(!h.model->isDrawerOpen(1));
        QCOMPARE(h.changes(Field::drawerDisplays), 2);
    }

    void oneSeenTimerAtATime()
    {
        Harness h;
        h.deliver(shelf({"a", "b", "c"}));
        h.openWith({"a"});
        h.scheduler.advance(0.2);
        h.model->itemAppeared("b", 1);
        h.model->itemAppeared("c", 1);
        QCOMPARE(h.scheduler.pending(), std::size_t(1));
        h.scheduler.advance(0.31);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen a"});
        h.scheduler.advance(0.2);
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen b,c"});
    }
};

VIREKO_TEST(ShelfDrawerTest)
#include "ShelfDrawerTest.moc"
