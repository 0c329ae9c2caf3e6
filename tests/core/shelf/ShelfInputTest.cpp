// Keys, presses, folds and the wheel as the shelf model routes them.
#include "core/display/DisplayLayout.h"
#include "core/motion/Motion.h"
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/core/shelf/ShelfModelFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using Field = ShelfModel::Field;
using Input = StripScroll::Input;

// The macro specialises a Qt template, so it stands at global scope with the full type name. It
// lets the wheelInput table hold an Input.
Q_DECLARE_METATYPE(vireko::StripScroll::Input)

namespace {

constexpr auto began = ScrollEvent::began;
constexpr auto changed = ScrollEvent::changed;
constexpr auto ended = ScrollEvent::ended;
constexpr auto cancelled = ScrollEvent::cancelled;
constexpr auto mayBegin = ScrollEvent::mayBegin;

// Takes the first turn of the first group, so the shelf must already hold an item. It does not
// check that there is no second turn.
const Turn& onlyTurn(const ShelfModel& model)
{
    return model.groups().first().turns.first();
}

}  // namespace

// Each test but wheelInput builds its own Harness, so no shelf state passes from one to the next.
// wheelInput checks the event conversion alone, and Qt runs it once per row of wheelInput_data.
class ShelfInputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Escape undoes one thing per press, in a fixed order: the open preview, then the selection,
    // then the clicked-open fan. All three are set up first, so a press that reached too far would
    // show.
    void escapePeelsOneLayerAtATime()
    {
        Harness h;
        h.deliver(shelf({"a", "b", "c"}));
        h.model->drawerChanged(1);
        const Turn turn = onlyTurn(*h.model);
        h.model->deckClicked(turn, turn.items.first(), 1);  // fans the folded deck, selects nothing
        QCOMPARE(h.model->fan().clickedOpen, std::optional<QString>(turn.id));
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        h.model->setSelectedItem(QString("b"));
        h.preview.open = true;
        h.resetChanges();

        h.model->handle(ShelfKey::escape);
        QCOMPARE(h.preview.calls, QStringList{"close"});
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("b"));
        h.model->handle(ShelfKey::escape);
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        QVERIFY(h.model->fan().clickedOpen);
        h.model->handle(ShelfKey::escape);
        QCOMPARE(h.model->fan().clickedOpen, std::nullopt);
        h.resetChanges();
        // With nothing left to peel, a fourth press must publish no change. resetChanges clears
        // the field counts but not the tips counter, so the 4 refreshes are the total since the
        // harness was built, equal to the number of presses.
        h.model->handle(ShelfKey::escape);
        QVERIFY(h.counts.isEmpty());
        QCOMPARE(h.tips.refreshes, 4);
    }

    void deckClicks()
    {
        Harness h;
        h.deliver(shelf({"a", "b", "c", "d@s2"}));
        h.model->drawerChanged(1);
        // s2 holds only d, the newest item, and comes first; a, b and c share one turn in the last
        // group. The turns are copied, so they can be passed to the later calls.
        const Turn three = h.model->groups().last().turns.first();
        const Turn one = h.model->groups().first().turns.first();
        QCOMPARE(three.items.size(), 3);
        QVERIFY(!h.model->isFanned(three));
        h.model->deckClicked(three, three.items.first(), 1);
        QVERIFY(h.model->isFanned(three));
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        h.model->deckClicked(three, three.items[1], 1);  // now a click on the item
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>(three.items[1].id));
        h.model->deckClicked(one, one.items.first(), 1);  // a deck of one acts at once
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("d"));
        // A press that became a drag clicks nothing.
        h.model->pressBegan();
        // No anchor frames are set, so the press itself finds no item under the pointer and d
        // stays selected. After the drag, both the deck click and clearSelection are ignored.
        h.model->pressDragged();
        h.model->deckClicked(three, three.items.first(), 1);
        h.model->clearSelection();
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("d"));
    }

    void spaceAndCompareKeys()
    {
        Harness h;
        ShelfItem rewritten = item("r", "s1", 50);
        rewritten.fileURL = QUrl::fromLocalFile("/store/r3.png");
        rewritten.versions = QList<ItemVersion>{{QUrl::fromLocalFile("/store/r1.png"), Date(10), {}, {}, {}},
                                                {QUrl::fromLocalFile("/store/r2.png"), Date(20), {}, {}, {}}};
        Snapshot snapshot = shelf({"a"});
        snapshot.items.prepend(rewritten);
        h.deliver(snapshot);
        h.model->drawerChanged(1);

        h.model->handle(ShelfKey::space);  // nothing selected: nothing
        h.model->handle(ShelfKey::compare);
        QVERIFY(h.preview.calls.isEmpty());
        QVERIFY(h.compare.calls.isEmpty());

        h.model->setSelectedItem(QString("a"));
        h.model->handle(ShelfKey::compare);  // one version: nothing
        QVERIFY(h.compare.calls.isEmpty());

        h.model->setSelectedItem(QString("r"));
        h.model->handle(ShelfKey::compare);
        QCOMPARE(h.compare.calls, QStringList{"open r.png"});
        // The two old versions plus the current file r3.png make three entries. Entry 1 is r2.png,
        // and the fake leaves shown unset on open, so the test picks it by hand.
        QCOMPARE(h.compare.entries.size(), 3);
        // Space on the viewer showing an older version: the preview shows that file, marked seen.
        h.compare.shown = h.compare.entries[1];
        h.takeCalls();
        h.model->handle(ShelfKey::space);
        QVERIFY(!h.compare.isOpen());
        QCOMPARE(h.preview.calls, QStringList{"show file:///store/r2.png r.png"});
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen r"});
        h.model->handle(ShelfKey::space);  // toggles the preview shut
        QCOMPARE(h.preview.calls.last(), QString("close"));

        // Viewer keys go to the viewer; Space without a selection closes it.
        h.compare.present();
        // present opens the fake without an open call from the model. While it is open, left
        // reaches the viewer as a key and does not move the selection from r.
        h.model->handle(ShelfKey::left);
        QCOMPARE(h.compare.calls.last(), QString("key %1").arg(int(ShelfKey::left)));
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("r"));
        h.model->setSelectedItem(std::nullopt);
        h.model->handle(ShelfKey::space);
        QVERIFY(!h.compare.isOpen());
    }

    void arrowsMoveTheSelection()
    {
        Harness h;
        h.deliver(shelf({"a", "b", "c", "d", "e"}));  // one turn, newest first: e d c b a
        h.model->drawerChanged(1);
        h.resetChanges();
        h.model->handle(ShelfKey::right);
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("e"));
        // From e at index 0, three columns down is index 3, which is b.
        h.model->handle(ShelfKey::down);  // rail: three columns until the view says otherwise
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("b"));
        h.model->setRailColumns(4);
        // With four columns the first row is e d c b, so b has nothing above it and the selection
        // stays. Hence two published changes in all, one for right and one for down.
        h.model->handle(ShelfKey::up);
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("b"));  // no row above in column 1
        QCOMPARE(h.changes(Field::selectedItemID), 2);
        QCOMPARE(h.animator.asked.back(), Animation::none());
        // The preview follows the selection.
        h.preview.open = true;
        h.model->handle(ShelfKey::left);
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("c"));
        QCOMPARE(h.preview.calls.last(), QString("show file:///store/c.png c.png"));
    }

    void foldingDropsAHiddenSelection()
    {
        Harness h;
        h.model->setLayouts({{1, DisplayLayout(DisplayStyle::notch(), Rect(0, 0, 1000, 800))}});
        Preferences stacks;
        stacks.layout = LayoutChoice::stacks;
        h.model->applyPreferences(stacks, std::nullopt);
        h.deliver(shelf({"a", "b", "c", "d@s2"}));
        h.model->drawerChanged(1);
        QCOMPARE(h.model->layoutKind(), ShelfLayoutKind::stacks);
        const Turn three = h.model->groups().last().turns.first();
        h.model->deckClicked(three, three.items.first(), 1);
        h.model->setSelectedItem(QString("d"));
        h.model->toggleFold("s1");  // the fanned deck folds with its session, the selection elsewhere stays
        QCOMPARE(h.animator.asked.back(), Motion::itemChange());
        QCOMPARE(h.model->fan().clickedOpen, std::nullopt);
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("d"));
        // d is the selected item of s2, so folding s2 hides it and clears both the item and the
        // session selection. A second toggle opens the session again.
        h.model->toggleFold("s2");
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        QCOMPARE(h.model->selectedSessionID(), std::nullopt);
        h.model->toggleFold("s2");
        QVERIFY(!h.model->collapsed().contains("s2"));
    }

    // The axis with the larger magnitude supplies the delta, and its sign is flipped: dx -3
    // against dy 2 gives 3. A wheel without precise deltas is scaled by 24 per unit, so dx -2
    // gives 48. A 0 in a phase column means the event carries no such phase.
    void wheelInput_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("precise");
        QTest::addColumn<unsigned>("phase");
        QTest::addColumn<unsigned>("momentum");
        QTest::addColumn<Input>("expected");
        QTest::newRow("line notch") << 0.0 << 1.0 << false << 0u << 0u << Input::line(-24);
        QTest::newRow("line notch down") << 0.0 << -1.0 << false << 0u << 0u << Input::line(24);
        QTest::newRow("negative dx wins")
            << -3.0 << 2.0 << true << unsigned(changed) << 0u << Input::touch(3);
        QTest::newRow("dy wins") << 1.0 << -4.0 << true << unsigned(changed) << 0u << Input::touch(4);
        // With equal magnitudes the sign shows which axis won: vertical -2 gives 2, where
        // horizontal 2 would have given -2.
        QTest::newRow("equal: vertical") << 2.0 << -2.0 << true << unsigned(changed) << 0u << Input::touch(2);
        QTest::newRow("horizontal wheel") << -2.0 << 0.0 << false << 0u << 0u << Input::line(48);
        QTest::newRow("precise without phase") << 0.0 << 5.0 << true << 0u << 0u << Input::line(-5);
        QTest::newRow("began") << 0.0 << 1.5 << true << unsigned(began) << 0u << Input::touch(-1.5);
        QTest::newRow("may begin") << 0.0 << 0.0 << true << unsigned(mayBegin) << 0u << Input::press();
        QTest::newRow("ended") << 0.0 << 0.0 << true << unsigned(ended) << 0u << Input::lifted();
        QTest::newRow("cancelled") << 0.0 << 0.0 << true << unsigned(cancelled) << 0u << Input::lifted();
        QTest::newRow("momentum") << 0.0 << 3.0 << true << 0u << unsigned(changed) << Input::momentum(-3, 7);
        QTest::newRow("momentum ended")
            << 0.0 << 0.0 << true << 0u << unsigned(ended) << Input::momentumEnded();
    }
    void wheelInput()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, precise);
        QFETCH(unsigned, phase);
        QFETCH(unsigned, momentum);
        QFETCH(Input, expected);
        // The last field is 7 in each row, and only the momentum result carries it on.
        const ScrollEvent event{dx, dy, precise, phase, momentum, 7};
        QCOMPARE(event.input(), expected);
        // Only a mayBegin phase leaves hover free; the ended and momentum rows freeze it too.
        QCOMPARE(event.freezesHover(), phase != mayBegin);
    }

    void wheelRouting()
    {
        Harness h;
        h.model->setLayouts({{1, DisplayLayout(DisplayStyle::notch(), Rect(0, 0, 1000, 800))},
                             {2, DisplayLayout(DisplayStyle::notch(), Rect(1000, 0, 1000, 800))}});
        QList<Input> got;
        // The first handler would leave a telltale 999 in got. The second one on the same display
        // replaces it, and removing with the old id must not unregister the newer.
        const auto old = h.model->addWheel(1, [&](const Input&) { got.append(Input::line(999)); });
        h.model->addWheel(1, [&](const Input& input) { got.append(input); });
        h.model->removeWheel(old, 1);  // stale: the newer handler stays
        const ScrollEvent notch{0, 1, false, 0, 0, 0};

        QVERIFY(!h.model->scrollWheel(notch, 1));  // closed
        h.model->drawerChanged(2);
        QVERIFY(!h.model->scrollWheel(notch, 1));  // another display is open
        QVERIFY(!h.model->scrollWheel(notch, 2));  // no strip there
        QVERIFY(!h.model->hoverFrozen());
        h.model->drawerChanged(1);
        QVERIFY(h.model->scrollWheel(ScrollEvent{0, 0, true, mayBegin, 0, 0}, 1));
        QVERIFY(!h.model->hoverFrozen());
        QVERIFY(h.model->scrollWheel(notch, 1));
        QVERIFY(h.model->hoverFrozen());
        QCOMPARE(got, (QList<Input>{Input::press(), Input::line(-24)}));
        h.model->pointerMoved(h.pointer.at);  // the same point keeps the freeze
        QVERIFY(h.model->hoverFrozen());
        h.model->pointerMoved(Point{50, 50});
        QVERIFY(!h.model->hoverFrozen());
        // One change for freezing at the wheel notch, one for thawing when the pointer moved; the
        // press and the unmoved pointer published none.
        QCOMPARE(h.changes(Field::hoverFrozen), 2);

        // reveal passes its offset as a reveal input, apart from the line input of scroll. mid(2)
        // skips the press and notch already checked.
        h.model->scroll(10, 1);
        h.model->reveal(-5, 1);
        h.model->scroll(10, 2);  // not the open display
        QCOMPARE(got.mid(2), (QList<Input>{Input::line(10), Input::reveal(-5)}));
    }

    void pressSelectsUnderThePointerInTheRail()
    {
        Harness h;
        h.model->setLayouts({{1, DisplayLayout(DisplayStyle::notch(), Rect(0, 0, 1000, 800))}});
        h.deliver(shelf({"a", "b"}));
        QList<Input> got;
        h.model->addWheel(1, [&](const Input& input) { got.append(input); });
        h.anchors.frames[{1, "a"}] = Rect(0, 0, 20, 20);
        h.anchors.frames[{1, "b"}] = Rect(40, 0, 20, 20);
        // The pointer starts at 10, 10, inside the frame of a, so it is the closed drawer that
        // prevents a selection here.
        h.model->pressBegan();  // closed: nothing
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        h.openWith({"a"});
        h.pointer.at = Point{45, 5};
        h.model->pressBegan();  // b is not reported visible
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        h.pointer.at = Point{5, 5};
        h.model->pressBegan();
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("a"));
        // Two presses for three pressBegan calls: the closed drawer sent none, and the one that
        // hit no visible item still reached the strip.
        QCOMPARE(got, (QList<Input>{Input::press(), Input::press()}));

        Preferences stacks;
        stacks.layout = LayoutChoice::stacks;
        h.model->applyPreferences(stacks, std::nullopt);
        h.model->setSelectedItem(std::nullopt);
        // The pointer is still over a, so the layout alone explains why nothing is selected.
        h.model->pressBegan();  // the stacks select nothing on a press
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
    }
};

VIREKO_TEST(ShelfInputTest)
#include "ShelfInputTest.moc"
