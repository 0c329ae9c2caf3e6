// The shelf model's snapshot road, published values and engine lifecycle, on a fake engine.
#include "core/motion/Motion.h"
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/core/shelf/ShelfModelFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using Field = ShelfModel::Field;

// Feeds snapshots, preferences and drawer events to a shelf model and reads back its published
// values, its change counts per field and the calls it made to the engine. Engine calls carry the
// engine's number in front, so "2: start watch" comes from a second engine that replaced the
// first. takeCalls empties the list it returns and resetChanges drops the counts so far, so a
// later comparison covers just the steps since then.
class ShelfModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstSnapshotAnnouncesNothing()
    {
        Harness h;
        QList<ShelfItem> arrived;
        h.model->onArrived = [&](const QList<ShelfItem>& items) { arrived += items; };
        h.model->drawerChanged(1);
        // The dot marks c as already seen, so three delivered items give two unread ones. A first
        // snapshot is the baseline that later ones are compared with, which is why the unread
        // counts move but nothing is announced.
        h.deliver(shelf({"a", "b", "c."}));
        QCOMPARE(h.model->arrivalTick(), 0);
        QVERIFY(arrived.isEmpty());
        QVERIFY(h.model->arrivalItems().isEmpty());
        QCOMPARE(h.model->newCount(), 2);
        QCOMPARE(h.model->signalUnread(), 2);
        QCOMPARE(h.model->unreadCount(), 2);

        h.deliver(shelf({"a", "b", "c.", "d"}));
        QCOMPARE(h.model->arrivalTick(), 1);
        QCOMPARE(idsOf(arrived), QStringList{"d"});
        QVERIFY(h.model->dotIDs().contains("d"));

        // A new agent home: the old engine stops, a new one starts, and its first snapshot is no arrival.
        const Preferences old = h.settings.value;
        h.settings.value.claudeHome = "/elsewhere";
        h.model->applyPreferences(h.settings.value, old);
        QCOMPARE(h.takeCalls(), (QStringList{"1: stop", "2: start watch"}));
        QCOMPARE(h.engine().config().paths.claudeHome, QString("/elsewhere"));
        QCOMPARE(h.model->groups().size(), 1);  // the old groups stay until the new engine reports
        // e is new to the model, yet the tick stays at 1, because the replacement engine starts a
        // fresh baseline. Unread counts have no such memory: a, b, d and e make 4.
        h.deliver(shelf({"a", "b", "c.", "d", "e"}));
        QCOMPARE(h.model->arrivalTick(), 1);
        QCOMPARE(idsOf(arrived), QStringList{"d"});
        QCOMPARE(h.model->newCount(), 4);
        QCOMPARE(h.model->thumbPath("e"), QString("/store2/thumbs/e.jpg"));
    }

    // Items the full disk kept from the store are told once, with their number, until all were stored.
    void aFullDiskIsToldOnce()
    {
        Harness h;
        QStringList told;
        h.model->onNotice = [&](const QString& text) { told.append(text); };
        const auto waiting = [](Snapshot snapshot, qint64 count) {
            snapshot.notStored = count;
            return snapshot;
        };
        h.deliver(waiting(shelf({"a"}), 0));
        // The step from 0 to 3 gives the notice. The later 5 and 4 stay silent although the number
        // changes and b gets stored, since the count has not been back to 0.
        h.deliver(waiting(shelf({"a"}), 3));
        h.deliver(waiting(shelf({"a"}), 5));
        h.deliver(waiting(shelf({"a", "b"}), 4));
        QCOMPARE(told, QStringList{"Vireko couldn't store 3 items: the disk is full"});
        // The 0 ends the first shortage, so the next count above 0 speaks again, here with the
        // singular for 1 item.
        h.deliver(waiting(shelf({"a", "b", "c"}), 0));
        h.deliver(waiting(shelf({"a", "b", "c"}), 1));
        QCOMPARE(told, (QStringList{"Vireko couldn't store 3 items: the disk is full",
                                    "Vireko couldn't store 1 item: the disk is full"}));
    }

    void quietAndPillSignals()
    {
        Preferences prefs;
        prefs.quietMode = true;
        prefs.arrivalSignal = ArrivalSignal::count;
        Harness h(prefs);
        h.deliver(shelf({"a", "b"}));
        QCOMPARE(h.model->newCount(), 2);
        QCOMPARE(h.model->signalUnread(), 0);
        QCOMPARE(h.model->countBadgeWidth(), 0.0);
        QCOMPARE(h.model->signal(), ArrivalSignal::count);

        Preferences loud = prefs;
        loud.quietMode = false;
        // No snapshot is delivered here: the model works out the signal again from the items it
        // already has, and the engine gets no call.
        h.model->applyPreferences(loud, prefs);
        QCOMPARE(h.model->signalUnread(), 2);
        QCOMPARE(h.model->countBadgeWidth(), 24.0);
        QCOMPARE(h.takeCalls(), QStringList());

        // A pill replaces the preferred count with a glow, so the badge has no width even with two
        // unread items. The preference itself is untouched and applies again under the notch,
        // which makes two signal changes, count to glow and glow to count.
        h.model->setAppliedStyle(DisplayStyleChoice::pill(PillSide::left));
        QCOMPARE(h.model->signal(), ArrivalSignal::glow);
        QCOMPARE(h.model->countBadgeWidth(), 0.0);
        h.model->setAppliedStyle(DisplayStyleChoice::notch());
        QCOMPARE(h.model->signal(), ArrivalSignal::count);
        QCOMPARE(h.changes(Field::signal), 2);
    }

    void projectFilterAndArrivalsElsewhere()
    {
        Harness h;
        h.deliver(shelf({"a", "b@s2"}));
        // The item b@s2 belongs to session s2, which is outside the project alpha, so the filter
        // leaves the one group with a.
        h.model->setProject(QString("alpha"));
        QCOMPARE(h.model->groups().size(), 1);
        QCOMPARE(h.model->projectTitle(), QString("alpha"));
        const int version = h.model->version();
        h.resetChanges();

        // c arrives in the filtered-out session. The tick and signalUnread cover the whole shelf,
        // a, b and c, while unreadCount sees just a. The shown groups are the same as before, so
        // neither they nor the version are published again.
        h.deliver(shelf({"a", "b@s2", "c@s2"}));
        QCOMPARE(h.model->arrivalTick(), 1);
        QVERIFY(h.model->unreadIDs().contains("c"));
        QCOMPARE(h.model->signalUnread(), 3);
        QCOMPARE(h.model->unreadCount(), 1);  // follows the filter
        QCOMPARE(h.changes(Field::groups), 0);
        QCOMPARE(h.model->version(), version);
        QCOMPARE(h.changes(Field::filter), 0);

        // The filtered project leaves the shelf: the filter is published without it.
        h.deliver(shelf({"b@s2", "c@s2"}));
        QCOMPARE(h.changes(Field::filter), 1);
        QCOMPARE(h.model->filter().project, std::nullopt);
        QCOMPARE(h.model->projectTitle(), QString("All projects"));
        QCOMPARE(h.model->groups().size(), 1);
        QCOMPARE(h.model->groups().first().id(), QString("s2"));
        // Dropping the filter and showing another group are one step for the version, which goes
        // up by 1 and not by 2.
        QCOMPARE(h.model->version(), version + 1);
    }

    void publishesOnlyRealChanges()
    {
        Harness h;
        h.deliver(shelf({"a", "b"}));
        h.resetChanges();
        h.deliver(shelf({"a", "b"}));
        QVERIFY2(h.counts.isEmpty(), "an equal snapshot publishes nothing");
        // a turns seen: its group changes and the unread signal goes from 2 to 1, but an item
        // already known is no arrival.
        h.deliver(shelf({"a.", "b"}));
        QCOMPARE(h.changes(Field::groups), 1);
        QCOMPARE(h.changes(Field::version), 1);
        QCOMPARE(h.changes(Field::signalUnread), 1);
        QCOMPARE(h.changes(Field::arrivalTick), 0);
        QCOMPARE(h.model->claudeFound(), false);  // no projects folder at construction
        h.engine().found(true);
        h.engine().found(true);
        QCOMPARE(h.changes(Field::claudeFound), 1);
        QCOMPARE(h.model->claudeFound(), true);
    }

    // Preferences fall into three kinds here: those a running engine takes as an update, those
    // that need a new engine because its paths change, and those the model handles without the
    // engine.
    void preferenceRouting_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("retention") << "retention" << QStringList{"1: update"};
        QTest::newRow("versions shown") << "versions" << QStringList{"1: update"};
        QTest::newRow("watched folders") << "folders" << QStringList{"1: update"};
        QTest::newRow("agent home") << "home" << QStringList{"1: stop", "2: start watch"};
        QTest::newRow("scratch root") << "scratch" << QStringList{"1: stop", "2: start watch"};
        QTest::newRow("layout") << "layout" << QStringList{};
        QTest::newRow("quiet mode") << "quiet" << QStringList{};
    }
    void preferenceRouting()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, calls);
        Harness h;
        Preferences prefs = h.settings.value;
        if (change == "retention") prefs.retentionDays = 7;
        if (change == "versions") prefs.versionsShown = 6;
        if (change == "folders") prefs.watchedFolders = {"/home/tester/Pictures"};
        if (change == "home") prefs.claudeHome = "/other/home";
        if (change == "scratch") prefs.scratchRoot = "/other/scratch";
        if (change == "layout") prefs.layout = LayoutChoice::stacks;
        if (change == "quiet") prefs.quietMode = true;
        h.model->applyPreferences(prefs, h.settings.value);
        QCOMPARE(h.takeCalls(), calls);
        QCOMPARE(h.model->watchesFolders(), change == "folders");
        if (change == "layout") {
            QCOMPARE(h.model->layoutChoice(), LayoutChoice::stacks);
            QCOMPARE(h.animator.asked.back(), Motion::filter());
        }
    }

    // A width is stored when it is above the default of 180. At 150 or at 180 itself nothing is
    // stored, and the model then reads back 180.
    void sidebarWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<std::optional<double>>("stored");
        QTest::newRow("narrower") << 150.0 << std::optional<double>();
        QTest::newRow("default") << 180.0 << std::optional<double>();
        QTest::newRow("wider") << 181.0 << std::optional<double>(181);
    }
    void sidebarWidth()
    {
        QFETCH(double, width);
        QFETCH(std::optional<double>, stored);
        Harness h;
        h.model->setSidebarWidth(width);
        QCOMPARE(h.settings.value.railSidebar, stored);
        h.model->applyPreferences(h.settings.value, std::nullopt);
        QCOMPARE(h.model->railSidebar(), stored.value_or(180));
    }

    void selection()
    {
        Harness h;
        h.model->selectFirstArrival();
        QCOMPARE(h.changes(Field::selectedItemID), 0);
        h.deliver(shelf({"a", "b@s2"}));
        h.deliver(shelf({"a", "b@s2", "c@s2", "d"}));
        // The arrivals are c and d. Choosing c also selects its session s2, so that currentGroup
        // is the group that holds the item.
        h.model->selectFirstArrival();
        QCOMPARE(h.model->selectedSessionID(), std::optional<QString>("s2"));
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("c"));
        QCOMPARE(h.model->currentGroup()->id(), QString("s2"));
        // The selected item leaves the shelf: the item selection goes, the session stays.
        h.deliver(shelf({"a", "b@s2", "d"}));
        QCOMPARE(h.model->selectedItemID(), std::nullopt);
        QCOMPARE(h.model->selectedSessionID(), std::optional<QString>("s2"));
        // A session no longer shown: the first group stands in.
        h.model->selectSession("gone");
        QCOMPARE(h.model->currentGroup()->id(), h.model->groups().first().id());
    }

    void peekingAndLayouts()
    {
        Harness h;
        int peekChanges = 0;
        h.model->onPeekChanged = [&] { ++peekChanges; };
        // Of the four calls two count: peeking on display 1 starts and ends. Repeating the start
        // changes nothing, nor does ending it on display 2, where it never began.
        h.model->setPeeking(true, 1);
        h.model->setPeeking(true, 1);
        h.model->setPeeking(false, 2);
        h.model->setPeeking(false, 1);
        QCOMPARE(peekChanges, 2);

        const DisplayLayout layout(DisplayStyle::notch(), Rect(0, 0, 1000, 800));
        h.model->setLayouts({{1, layout}, {2, layout}});
        h.model->itemAppeared("a", 2);
        int wheeled = 0;
        h.model->addWheel(2, [&](const StripScroll::Input&) { ++wheeled; });
        // Taking display 2 out of the layouts must also drop what was registered for it, its
        // visible items and its wheel handler; otherwise the scroll below would still reach the
        // handler.
        h.model->setLayouts({{1, layout}});
        QCOMPARE(h.model->visibility().visible(2), IdSet());
        h.model->drawerChanged(2);
        QCOMPARE(h.model->scrollWheel(ScrollEvent{0, 1, false, 0, 0, 0}, 2), false);
        QCOMPARE(wheeled, 0);
        QCOMPARE(h.changes(Field::layouts), 2);
    }

    void shutdownCommitsThenStops()
    {
        Harness h;
        h.deliver(shelf({"a", "b"}));
        // The first visible item is b, though a was delivered first, so the engine call below
        // names b. The hide is held for undo and reaches the engine at shutdown, ahead of the
        // stop.
        h.model->hide(h.model->visibleSnapshot().items.first());
        QCOMPARE(h.takeCalls(), QStringList());
        h.model->shutdown();
        QCOMPARE(h.takeCalls(), (QStringList{"1: hide b", "1: stop"}));
    }
};

VIREKO_TEST(ShelfModelTest)
#include "ShelfModelTest.moc"
