// The window list from EWMH facts: order, skipped windows, frame extents, layers, opacity and the desktop owner.
#include "core/display/WindowList.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using WindowList::Facts;

class WindowListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frontToBackWithSkips()
    {
        std::vector<Facts> facts(6);
        facts[0] = {.pid = 10, .types = {"_NET_WM_WINDOW_TYPE_DESKTOP"}, .client = Rect(0, 0, 1280, 800)};
        facts[1] = {.pid = 11, .client = Rect(100, 100, 400, 300), .frame = std::array<std::uint32_t, 4>{2, 2, 20, 2}};
        facts[2] = {.pid = std::nullopt, .client = Rect(0, 0, 50, 50)};                    // no pid
        facts[3] = {.pid = 13, .hidden = true, .client = Rect(0, 0, 500, 500)};             // minimised
        facts[4] = {.pid = 14, .desktop = 2, .client = Rect(0, 0, 500, 500)};               // elsewhere
        facts[5] = {.pid = 15, .types = {"_NET_WM_WINDOW_TYPE_DOCK"}, .desktop = 0xFFFFFFFF,
                    .opacity = 0x7FFFFFFF, .client = Rect(0, 0, 1280, 30)};
        const auto list = WindowList::windows(facts, 0);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].pid, 15);  // top of the stack first
        QVERIFY(list[0].layer > 0);
        QVERIFY(qAbs(list[0].alpha - 0.5) < 0.001);
        QCOMPARE(list[1].pid, 11);
        QCOMPARE(list[1].layer, 0);
        QCOMPARE(list[1].alpha, 1.0);  // no opacity published: opaque
        QCOMPARE(list[1].bounds, Rect(98, 80, 404, 322));
        QCOMPARE(list[2].pid, 10);
        QVERIFY(list[2].layer < 0);
        QCOMPARE(WindowList::desktopOwner(facts), std::optional<std::int32_t>(10));
        // Without a current desktop known, desktops filter nothing.
        QCOMPARE(WindowList::windows(facts, std::nullopt).size(), 4);
    }
};

VIREKO_TEST(WindowListTest)
#include "WindowListTest.moc"
