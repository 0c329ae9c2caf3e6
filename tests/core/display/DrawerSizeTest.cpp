// Layout kinds per display style and the drawer, panel and card sizes on given screens.
#include "core/display/DisplayStyle.h"
#include "core/display/DrawerSize.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

struct Named {
    const char* name;
    DisplayStyle style;
};

}  // namespace

class DrawerSizeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolveKind()
    {
        const Named styles[] = {{"left", DisplayStyle::pill(PillSide::left)},
                                {"right", DisplayStyle::pill(PillSide::right)},
                                {"bottom", DisplayStyle::pill(PillSide::bottom)},
                                {"notch", DisplayStyle::notch()},
                                {"hover", DisplayStyle::hoverNotch()}};
        const ShelfLayoutKind forRail[] = {ShelfLayoutKind::column, ShelfLayoutKind::column,
                                           ShelfLayoutKind::rail, ShelfLayoutKind::rail,
                                           ShelfLayoutKind::rail};
        const ShelfLayoutKind forStacks[] = {ShelfLayoutKind::sideStacks, ShelfLayoutKind::sideStacks,
                                             ShelfLayoutKind::stacks, ShelfLayoutKind::stacks,
                                             ShelfLayoutKind::stacks};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(resolve(styles[i].style, LayoutChoice::rail), forRail[i]);
            QCOMPARE(resolve(styles[i].style, LayoutChoice::stacks), forStacks[i]);
        }
        QCOMPARE(columns(ShelfLayoutKind::stacks), 0);
    }

    void expanded_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Rect>("screen");
        QTest::addColumn<std::optional<Rect>>("visible");
        QTest::addColumn<Size>("expected");
        const std::optional<Rect> none;
        QTest::newRow("rail") << int(ShelfLayoutKind::rail) << Rect(0, 0, 1512, 982) << none
                              << Size{720, 320};
        QTest::newRow("stacks") << int(ShelfLayoutKind::stacks) << Rect(0, 0, 1280, 800) << none
                                << Size{880, 176};
        QTest::newRow("column") << int(ShelfLayoutKind::column) << Rect(0, 0, 1512, 982) << none
                                << Size{480, 707.04};
        QTest::newRow("column low screen")
            << int(ShelfLayoutKind::column) << Rect(0, 0, 1280, 400) << none << Size{480, 352};
        QTest::newRow("column tall screen")
            << int(ShelfLayoutKind::column) << Rect(0, 0, 1600, 2000) << none << Size{480, 720};
        // The column's height follows the screen, not the visible frame, which only limits it.
        QTest::newRow("column visible") << int(ShelfLayoutKind::column) << Rect(0, 0, 1512, 982)
                                        << std::optional<Rect>(Rect(0, 0, 1512, 600)) << Size{480, 540};
        QTest::newRow("side stacks visible 875")
            << int(ShelfLayoutKind::sideStacks) << Rect(0, 0, 1440, 900)
            << std::optional<Rect>(Rect(0, 0, 1440, 875)) << Size{204, 815};
        QTest::newRow("side stacks visible 950")
            << int(ShelfLayoutKind::sideStacks) << Rect(0, 0, 1512, 982)
            << std::optional<Rect>(Rect(0, 32, 1512, 950)) << Size{204, 880};
        QTest::newRow("narrow screen")
            << int(ShelfLayoutKind::rail) << Rect(0, 0, 40, 982) << none << Size{0, 320};
        QTest::newRow("low screen") << int(ShelfLayoutKind::stacks) << Rect(0, 0, 1512, 30) << none
                                    << Size{880, 0};
        QTest::newRow("tiny visible frame") << int(ShelfLayoutKind::rail) << Rect(0, 0, 1512, 982)
                                            << std::optional<Rect>(Rect(0, 0, 1512, 50)) << Size{720, 0};
    }
    void expanded()
    {
        QFETCH(int, kind);
        QFETCH(Rect, screen);
        QFETCH(std::optional<Rect>, visible);
        QFETCH(Size, expected);
        VIREKO_COMPARE_NEAR(DrawerSize::expanded(ShelfLayoutKind(kind), screen, visible), expected);
    }

    void panel()
    {
        const Rect screen(0, 0, 1512, 982);
        const std::optional<Rect> visible = Rect(0, 0, 1512, 950);
        QCOMPARE(DrawerSize::panel(DisplayStyle::notch(), screen, std::nullopt), (Size{880, 360}));
        // A notch style ignores the visible frame; only pills are limited by it.
        QCOMPARE(DrawerSize::panel(DisplayStyle::hoverNotch(), screen, Rect(0, 0, 1512, 200)),
                 (Size{880, 360}));
        VIREKO_COMPARE_NEAR(DrawerSize::panel(DisplayStyle::pill(PillSide::left), screen, visible),
                            (Size{480, 920}));
        QCOMPARE(DrawerSize::panel(DisplayStyle::pill(PillSide::bottom), screen, Rect(0, 0, 1512, 300)),
                 (Size{880, 280}));
    }

    void fillingCard()
    {
        QCOMPARE(DrawerSize::fillingCard(148, 7), (Size{141, 106}));
        QCOMPARE(DrawerSize::fillingCard(142, 0), (Size{142, 107}));
        QCOMPARE(DrawerSize::fillingCard(176, 5), (Size{171, 128}));
    }
};

VIREKO_TEST(DrawerSizeTest)
#include "DrawerSizeTest.moc"
