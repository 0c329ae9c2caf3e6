// Which decks of a long strip are built: the window around the visible span, estimates, folds and fans.
#include "core/display/StripWindow.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::StripWindow;
using namespace Qt::StringLiterals;

using Ids = IdSet;
using Span = ClosedRange<double>;

Q_DECLARE_METATYPE(Ids)

namespace {

const Metrics metrics{112, 130, 8};

Deck laid(const char* id, double lower, double upper, int count = 1, bool folded = false)
{
    return Deck{QString::fromUtf8(id), count, Span{lower, upper}, folded};
}
Deck fresh(const char* id, int count)
{
    return Deck{QString::fromUtf8(id), count, std::nullopt, false};
}

}  // namespace

class StripWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingMeasured()
    {
        const QList<Deck> decks{laid("a", 0, 100)};
        QVERIFY(!StripWindow::near(decks, Span{100, 100}, std::nullopt, metrics));
        QVERIFY(!StripWindow::near(decks, Span{400, 100}, std::nullopt, metrics));
        QVERIFY(!StripWindow::near(decks, Span{std::nan(""), 100}, std::nullopt, metrics));
        QCOMPARE(StripWindow::near({}, Span{0, 400}, std::nullopt, metrics), std::optional(Ids{}));
    }

    void window()
    {
        // Visible 1000...1400 gives the window 600...1800.
        const QList<Deck> decks{laid("before", 400, 599), laid("low edge", 480, 600), laid("in", 1100, 1200),
                                laid("high edge", 1790, 1900), laid("beyond", 1810, 1900)};
        QCOMPARE(StripWindow::near(decks, Span{1000, 1400}, std::nullopt, metrics),
                 std::optional(Ids{u"low edge"_s, u"in"_s, u"high edge"_s}));
        // Joined with the previous visible span 200...600 the window is -200...1800.
        QCOMPARE(StripWindow::near(decks, Span{1000, 1400}, Span{200, 600}, metrics),
                 std::optional(Ids{u"before"_s, u"low edge"_s, u"in"_s, u"high edge"_s}));
    }

    void estimates_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<Ids>("expected");
        // Decks of 1, 3 and 1 cards never laid out lie at 0...112, 120...250 and 258...370; narrow visible
        // spans (window = span widened by its own length) probe the edges.
        QTest::newRow("end of the first") << 112.5 << 113.0 << Ids{u"one"_s};
        QTest::newRow("first gap") << 113.0 << 113.5 << Ids{};
        QTest::newRow("end of the pile") << 250.5 << 251.0 << Ids{u"three"_s};
        QTest::newRow("second gap") << 256.5 << 257.0 << Ids{};
        QTest::newRow("start of the last") << 258.5 << 259.0 << Ids{u"last"_s};
        QTest::newRow("end of the last") << 370.5 << 371.0 << Ids{u"last"_s};
    }
    void estimates()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(Ids, expected);
        const QList<Deck> decks{fresh("one", 1), fresh("three", 3), fresh("last", 1)};
        QCOMPARE(StripWindow::near(decks, Span{lower, upper}, std::nullopt, metrics).value(), expected);
    }

    void newDeckPushesLaidOutOnes()
    {
        // A new deck of one card before a deck laid out at 0...120 pushes it to 120...240.
        const QList<Deck> decks{fresh("new", 1), laid("old", 0, 120)};
        QCOMPARE(StripWindow::near(decks, Span{250, 260}, std::nullopt, metrics).value(), Ids{u"old"_s});
        QCOMPARE(StripWindow::near(decks, Span{255, 260}, std::nullopt, metrics).value(), Ids{});
    }

    void foldedDeckPullsLaterOnesBack()
    {
        // The folded deck is never chosen and the one after it moves back by 100 + 8.
        const QList<Deck> decks{laid("folded", 0, 100, 3, true), laid("after", 108, 208)};
        QCOMPARE(StripWindow::near(decks, Span{0, 50}, std::nullopt, metrics).value(), Ids{u"after"_s});
        // Its laid-out place 108...208 lies beyond the window -50...100, its moved place 0...100 inside.
        QCOMPARE(StripWindow::near(decks, Span{0, 50}, std::nullopt, metrics).value().count(u"folded"_s), 0u);
        const QList<Deck> unfolded{laid("folded", 0, 100, 3), laid("after", 208, 308)};
        QCOMPARE(StripWindow::near(unfolded, Span{-200, -100}, std::nullopt, metrics).value(),
                 Ids{u"folded"_s});
    }

    void fannedDeckWidensTheReach()
    {
        // A fanned deck 300 long adds 170 to the excess: a deck up to 170 past the window still counts.
        const QList<Deck> decks{laid("fan", 0, 300, 4), laid("near", 770, 900), laid("far", 771, 900)};
        // Window 0...600 (visible 200...400).
        QCOMPARE(StripWindow::near(decks, Span{200, 400}, std::nullopt, metrics).value(),
                 (Ids{u"fan"_s, u"near"_s}));
        // A single card adds nothing, however long it is drawn.
        const QList<Deck> single{laid("long", 0, 300, 1), laid("near", 770, 900)};
        QCOMPARE(StripWindow::near(single, Span{200, 400}, std::nullopt, metrics).value(), Ids{u"long"_s});
    }
};

VIREKO_TEST(StripWindowTest)
#include "StripWindowTest.moc"
