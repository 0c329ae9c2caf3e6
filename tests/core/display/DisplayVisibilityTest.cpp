// Items visible per display: counted views and region lists, and the bookkeeping when displays go.
#include "core/display/DisplayVisibility.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

using Ids = DisplayVisibility::Ids;

class DisplayVisibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counts()
    {
        DisplayVisibility v;
        v.appear(u"a"_s, 1);
        v.appear(u"a"_s, 1);
        v.appear(u"b"_s, 2);
        QCOMPARE(v.visible(1), Ids{u"a"_s});
        v.disappear(u"a"_s, 1);
        QCOMPARE(v.visible(1), Ids{u"a"_s});
        v.disappear(u"a"_s, 1);
        QCOMPARE(v.visible(1), Ids{});
        // Unknown items and displays change nothing, and a count never goes below zero.
        v.disappear(u"a"_s, 1);
        v.disappear(u"zzz"_s, 9);
        v.appear(u"a"_s, 1);
        QCOMPARE(v.visible(1), Ids{u"a"_s});
        QCOMPARE(v.visible(2), Ids{u"b"_s});
        QCOMPARE(v.visible(std::nullopt), Ids{});
        QCOMPARE(v.visible(5), Ids{});
    }

    void regions()
    {
        DisplayVisibility v;
        QVERIFY(v.setRegion(u"stacks"_s, {u"x"_s, u"y"_s}, 1));
        QVERIFY(!v.setRegion(u"stacks"_s, {u"x"_s, u"y"_s}, 1));
        QVERIFY(v.setRegion(u"stacks"_s, {u"y"_s}, 1));
        QVERIFY(v.setRegion(u"stacks"_s, {u"y"_s}, 2));
        QVERIFY(v.setRegion(u"rail"_s, {}, 1));
        QVERIFY(!v.setRegion(u"rail"_s, {}, 1));
        QVERIFY(v.setRegion(u"rail"_s, {u"z"_s}, 1));

        // A disappeared view stays visible while a region lists it.
        v.appear(u"y"_s, 1);
        v.appear(u"w"_s, 1);
        v.disappear(u"y"_s, 1);
        QCOMPARE(v.visible(1), (Ids{u"w"_s, u"y"_s, u"z"_s}));
    }

    void displaysGo()
    {
        DisplayVisibility v;
        v.appear(u"a"_s, 1);
        v.setRegion(u"stacks"_s, {u"b"_s}, 2);
        v.appear(u"c"_s, 3);
        v.keep({1, 3});
        QCOMPARE(v.visible(2), Ids{});
        QCOMPARE(v.visible(1), Ids{u"a"_s});
        // The dropped region is gone: the same set is a change again.
        QVERIFY(v.setRegion(u"stacks"_s, {u"b"_s}, 2));
        v.clear(1);
        QCOMPARE(v.visible(1), Ids{});
        QCOMPARE(v.visible(3), Ids{u"c"_s});
        v.keep({});
        QCOMPARE(v, DisplayVisibility());
    }
};

VIREKO_TEST(DisplayVisibilityTest)
#include "DisplayVisibilityTest.moc"
