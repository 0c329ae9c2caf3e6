// Key presses the shelf understands, and which open panel may take the keyboard.
#include "core/display/ShelfKey.h"
#include "core/display/ShelfKeyRule.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

Q_DECLARE_METATYPE(std::optional<vireko::ShelfKey>)

namespace {
constexpr int vKey = 9;
}

class ShelfKeyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifier");  // 0 none, 1 shift, 2 control, 3 option, 4 command
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("compareKey");
        QTest::addColumn<std::optional<ShelfKey>>("expected");
        const std::optional<ShelfKey> none;
        QTest::newRow("left") << 123 << 0 << false << vKey << std::optional(ShelfKey::left);
        QTest::newRow("right repeated") << 124 << 0 << true << vKey << std::optional(ShelfKey::right);
        QTest::newRow("down repeated") << 125 << 0 << true << vKey << std::optional(ShelfKey::down);
        QTest::newRow("up") << 126 << 0 << false << vKey << std::optional(ShelfKey::up);
        QTest::newRow("escape") << 53 << 0 << false << vKey << std::optional(ShelfKey::escape);
        QTest::newRow("escape repeated") << 53 << 0 << true << vKey << none;
        QTest::newRow("space") << 49 << 0 << false << vKey << std::optional(ShelfKey::space);
        QTest::newRow("space repeated") << 49 << 0 << true << vKey << none;
        QTest::newRow("compare") << vKey << 0 << false << vKey << std::optional(ShelfKey::compare);
        QTest::newRow("compare repeated") << vKey << 0 << true << vKey << none;
        QTest::newRow("other key") << 0 << 0 << false << vKey << none;
        QTest::newRow("shift arrow") << 123 << 1 << false << vKey << none;
        QTest::newRow("control escape") << 53 << 2 << false << vKey << none;
        QTest::newRow("option compare") << vKey << 3 << false << vKey << none;
        QTest::newRow("command space") << 49 << 4 << false << vKey << none;
        // A compare key on a fixed key never yields compare.
        QTest::newRow("compare on space") << 49 << 0 << false << 49 << std::optional(ShelfKey::space);
        QTest::newRow("compare on space repeated") << 49 << 0 << true << 49 << none;
        QTest::newRow("compare on left") << 123 << 0 << false << 123 << std::optional(ShelfKey::left);
    }
    void keys()
    {
        QFETCH(int, code);
        QFETCH(int, modifier);
        QFETCH(bool, repeat);
        QFETCH(int, compareKey);
        QFETCH(std::optional<ShelfKey>, expected);
        const KeyDown event{code, modifier == 1, modifier == 2, modifier == 3, modifier == 4, repeat};
        QCOMPARE(shelfKey(event, compareKey), expected);
    }

    void mayBeKey()
    {
        HoverMachine hover(0.2);
        hover.pointer(1, 7, 0, false, 0);
        const HoverMachine::Phase openByHover = hover.phase();
        QVERIFY(!ShelfKeyRule::panelMayBeKey(openByHover, false, false));
        QVERIFY(ShelfKeyRule::panelMayBeKey(openByHover, true, false));
        QVERIFY(ShelfKeyRule::panelMayBeKey(openByHover, false, true));

        HoverMachine hotkey(0.2);
        hotkey.hotkey(7);
        QVERIFY(ShelfKeyRule::panelMayBeKey(hotkey.phase(), false, false));

        HoverMachine click(0.2);
        click.click(7);
        QVERIFY(!ShelfKeyRule::panelMayBeKey(click.phase(), false, false));

        // Closed, dwelling and closing phases never take the keyboard.
        HoverMachine dwelling(0.2);
        dwelling.pointer(1, 7, 0.5, false, 0);
        QVERIFY(!ShelfKeyRule::panelMayBeKey(dwelling.phase(), true, true));
        QVERIFY(!ShelfKeyRule::panelMayBeKey(HoverMachine(0.2).phase(), true, true));
        hover.pointer(2, std::nullopt, 0, false, 0.3);
        hover.pointer(2.2, std::nullopt, 0, false, 0.3);
        QVERIFY(hover.phase().closing());
        QVERIFY(!ShelfKeyRule::panelMayBeKey(hover.phase(), true, true));
    }
};

VIREKO_TEST(ShelfKeyTest)
#include "ShelfKeyTest.moc"
