// The application's shelf model against the real engine in a temporary home: signals fire once per change.
#include "app/items/QtItemPorts.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "app/shelf/ShelfModelHost.h"
#include "core/display/DisplayLayout.h"
#include "core/settings/AppSettings.h"
#include "tests/support/MemorySettings.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

using namespace vireko;

// Lets the type be a column of the wheelConversion table, which stores and fetches its values as
// meta types.
Q_DECLARE_METATYPE(vireko::StripScroll::Input)

namespace {

// Records a value each time a signal fires, so a test can see that no signal repeats a value.
template <typename T>
struct Watch {
    QList<T> seen;
    // The connection holds a pointer to this object and lasts as long as the adapter. A Watch must
    // therefore not be copied or moved, and the signal must not fire after it is gone.
    template <typename Signal, typename Read>
    Watch(ShelfModelAdapter& adapter, Signal signal, Read read)
    {
        QObject::connect(&adapter, signal, &adapter,
                         [this, &adapter, read] { seen.append(read(adapter.model())); });
    }
    // Compares each value with the one before it, the first with the given start. From 0, the
    // values 1, 0 pass and 1, 1 fail. With nothing recorded the answer is true.
    bool eachAChange(T initial) const
    {
        T last = initial;
        for (const T& value : seen) {
            if (value == last) return false;
            last = value;
        }
        return true;
    }
};

// Item views of the test's own: no tiles, and a drag out whose end the test reports by hand.
struct FakeAnchors final : AnchorPort {
    std::optional<Rect> frame(const QString&, std::uint32_t) const override { return std::nullopt; }
    std::optional<QString> hit(const IdSet&, std::uint32_t, Point) const override { return std::nullopt; }
};
// Refuses to begin a drag, so the only end the model hears of is the one the test calls itself.
struct FakeDragOut final : DragOutPort {
    bool isActive() const override { return false; }
    bool begin(const ShelfItem&, const QString&, Size) override { return false; }
};

}  // namespace

// The cases share one home, and Qt Test runs them in the order they are declared. Images and
// stored state from an earlier case are still there for a later one, so counts are taken relative
// to what the first snapshot holds.
class ShelfModelAdapterTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    Env::Environment env_;
    // Images written here are what the engine finds, since the folder lies below the scratch root
    // named in env_.
    QString pad_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        const QString root = home_.path();
        qputenv("HOME", root.toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        QDir().mkpath(root + "/claude/projects");
        QDir().mkpath(root + "/scratch");
        QFile::setPermissions(root + "/scratch", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        pad_ = root + "/scratch/-work-app/0b7c9d1e-0000-4000-8000-000000000001/scratchpad";
        QDir().mkpath(pad_);
        env_ = {{"HOME", root},
                {"VIREKO_SUPPORT_DIR", root + "/support"},
                {"VIREKO_CLAUDE_HOME", root + "/claude"},
                {"VIREKO_SCRATCH_ROOT", root + "/scratch"}};
    }

    void signalsFireOncePerChange()
    {
        // Written before the engine starts, so it belongs to the first snapshot and must not be
        // announced as an arrival.
        test::writeFile(pad_ + "/first.png", test::makePng(64, 64, 1));
        MemorySettings settings;
        ShelfModelAdapter adapter(settings, env_, 1.0, qtItemPorts());
        ShelfModel& model = adapter.model();
        QVERIFY(model.claudeFound());
        // The spies and watches are connected before the engine starts, or the signals of the
        // first snapshot would be missed.
        QSignalSpy groups(&adapter, &ShelfModelAdapter::groupsChanged);
        QSignalSpy versions(&adapter, &ShelfModelAdapter::versionChanged);
        QSignalSpy ticks(&adapter, &ShelfModelAdapter::arrivalTickChanged);
        QSignalSpy layouts(&adapter, &ShelfModelAdapter::layoutChoiceChanged);
        Watch<int> unread(adapter, &ShelfModelAdapter::unreadCountChanged,
                          [](const ShelfModel& m) { return m.unreadCount(); });
        Watch<int> signalled(adapter, &ShelfModelAdapter::signalUnreadChanged,
                             [](const ShelfModel& m) { return m.signalUnread(); });

        model.startEngine();
        QTRY_COMPARE_WITH_TIMEOUT(groups.count(), 1, 15000);
        QCOMPARE(model.groups().first().items().size(), 1);
        QCOMPARE(ticks.count(), 0);                  // the first snapshot announces nothing
        const int unreadAtStart = model.newCount();  // what a first scan finds may count as seen
        QCOMPARE(versions.count(), 1);

        test::writeFile(pad_ + "/second.png", test::makePng(64, 64, 2));
        QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 15000);
        QCOMPARE(model.arrivalItems().size(), 1);
        QCOMPARE(model.newCount(), unreadAtStart + 1);
        // Compared without a further wait: by the time the arrival has been seen, one new file
        // must have raised each of these signals exactly once more.
        QCOMPARE(groups.count(), 2);
        QCOMPARE(versions.count(), 2);

        // Seen once visible for half a second; the dots stay while the drawer is open.
        model.setLayouts({{1, DisplayLayout(DisplayStyle::notch(), Rect(0, 0, 1440, 900))}});
        model.drawerChanged(1);
        IdSet ids;
        for (const ShelfItem& item : model.visibleSnapshot().items)
            ids.insert(item.id);
        // Reports all items as visible in display 1's open drawer, which starts the time after
        // which they count as seen.
        model.setVisible(ids, "strip", 1);
        QTRY_COMPARE_WITH_TIMEOUT(model.signalUnread(), 0, 15000);
        // The two counts part here. If the first scan left 0 unread, the new image makes both 1;
        // being seen takes signalUnread back to 0 while unreadCount stays at 1.
        QCOMPARE(model.unreadCount(), unreadAtStart + 1);
        // A new model starts both counts at 0, so a first signal that still reads 0 would fail as
        // well.
        QVERIFY(unread.eachAChange(0));
        QVERIFY(signalled.eachAChange(0));
        QCOMPARE(signalled.seen.last(), 0);

        // The same preferences on both sides are no change and must stay silent. The call below
        // differs only in its layout and must fire once.
        model.applyPreferences(settings.prefs(), settings.prefs());
        QCOMPARE(layouts.count(), 0);
        Preferences stacks = settings.prefs();
        stacks.layout = LayoutChoice::stacks;
        model.applyPreferences(stacks, settings.prefs());
        QCOMPARE(layouts.count(), 1);
        model.shutdown();
    }

    void theDelegatesHost()
    {
        UserDefaults defaults(home_.path() + "/defaults.json");
        AppSettings settings(defaults, env_);
        auto host = std::make_unique<ShelfModelHost>(settings, env_, 1.0, qtItemPorts());
        std::vector<std::size_t> arrivals;
        // Callbacks and commands are set before the engine starts, so no arrival can come in
        // unheard.
        ShelfCallbacks callbacks;
        callbacks.onArrived = [&](const std::vector<ShelfItem>& items) { arrivals.push_back(items.size()); };
        host->setCallbacks(callbacks);
        int quits = 0;
        // Commands go by position: the fifth is the one that the last row of the shelf menu runs
        // further down.
        host->setCommands({{}, {}, {}, {}, [&] { ++quits; }});
        host->startEngine();
        QTRY_VERIFY_WITH_TIMEOUT(host->model().version() > 0, 15000);
        // Earlier images are still in the scratchpad, so the new one is checked as one more than
        // this number.
        const int shown = int(host->model().visibleSnapshot().items.size());
        test::writeFile(pad_ + "/third.png", test::makePng(64, 64, 3));
        // One entry holding 1 means a single call with a single item. The images of the first
        // snapshot must not be reported.
        QTRY_COMPARE_WITH_TIMEOUT(arrivals, std::vector<std::size_t>{1}, 15000);
        QCOMPARE(host->newCount(), host->model().newCount());
        QCOMPARE(host->model().visibleSnapshot().items.size(), shown + 1);

        // The hide is not final yet: it waits as a pending undo, which the next line reads by its
        // text.
        host->hide({host->model().arrivalItems().first().id});
        QCOMPARE(host->testState().value("pendingUndo").toString(), QString("Hidden “third.png”"));
        host->model().shelfMenu().last().run();  // Quit Vireko
        QCOMPARE(quits, 1);
        host->model().setSidebarWidth(240);  // written through the settings object
        QCOMPARE(settings.prefs().railSidebar, std::optional<double>(240));
        host->shutdown();  // the held hide reaches the store before the engine stops
        QVERIFY(!host->testState().value("engine").toBool());
        // The host is destroyed before a second model opens the same support folder.
        host.reset();

        // These settings are new and empty, so the hidden item found below can only come from the
        // store on disk.
        MemorySettings again;
        ShelfModelAdapter reopened(again, env_, 1.0, qtItemPorts());
        QSignalSpy groups(&reopened, &ShelfModelAdapter::groupsChanged);
        reopened.model().startEngine();
        QTRY_COMPARE_WITH_TIMEOUT(groups.count(), 1, 15000);
        QCOMPARE(reopened.model().visibleSnapshot().hidden.size(), 1);
        QCOMPARE(reopened.model().visibleSnapshot().hidden.first().title, QString("third.png"));
        reopened.model().shutdown();
    }

    void wheelConversion_data()
    {
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<StripScroll::Input>("expected");
        // Wheel angles are divided by 5 and change sign: 120 gives -24, and -60 gives 12.
        QTest::newRow("one notch up") << QPoint() << QPoint(0, 120) << StripScroll::Input::line(-24);
        QTest::newRow("half notch down") << QPoint() << QPoint(0, -60) << StripScroll::Input::line(12);
        // The sideways part is used and the vertical 120 dropped: -240 gives 48.
        QTest::newRow("tilt left wins") << QPoint() << QPoint(-240, 120) << StripScroll::Input::line(48);
        // When pixels are present they are taken as they are with the sign changed, and the angle
        // of 56 plays no part.
        QTest::newRow("touchpad") << QPoint(0, 7) << QPoint(0, 56) << StripScroll::Input::touch(-7);
        QTest::newRow("touchpad sideways") << QPoint(-9, 4) << QPoint() << StripScroll::Input::touch(9);
    }
    void wheelConversion()
    {
        using Input = StripScroll::Input;
        QFETCH(QPoint, pixels);
        QFETCH(QPoint, angle);
        QFETCH(Input, expected);
        QCOMPARE(ShelfModelAdapter::scrollEvent(pixels, angle, 0).input(), expected);
    }

    void usesTheItemViewsItIsHanded()
    {
        MemorySettings settings;
        // The model keeps the address of this object, so it is declared before the adapter and
        // outlives it.
        FakeAnchors anchors;
        // Only observes: the adapter receives ownership of the object, so this pointer is good for
        // as long as the adapter keeps it.
        const DragOutPort* made = nullptr;
        std::function<void()> ended;
        ShelfModelAdapter adapter(settings, env_, 1.0,
                                  ItemViewPorts{anchors, [&](std::function<void()> onEnd) {
                                                    // Keeps the callback that the adapter hands to the
                                                    // factory, so the test can later report the end of a
                                                    // drag.
                                                    ended = std::move(onEnd);
                                                    auto dragOut = std::make_unique<FakeDragOut>();
                                                    made = dragOut.get();
                                                    return std::unique_ptr<DragOutPort>(std::move(dragOut));
                                                }});
        ShelfModel& model = adapter.model();
        QCOMPARE(model.ports().anchors, &anchors);
        // The factory must already have run inside the adapter's constructor.
        QVERIFY(made);
        QCOMPARE(model.ports().dragOut, made);
        // The end of a drag reaches the model, which ends the interaction it was part of.
        int interactionsEnded = 0;
        model.onInteractionEnded = [&] { ++interactionsEnded; };
        // Calling an empty function would throw, so a callback that was never handed over fails
        // here instead.
        QVERIFY(ended);
        ended();
        QCOMPARE(interactionsEnded, 1);
    }

    void touchEndsAfterQuiet()
    {
        using Input = StripScroll::Input;
        MemorySettings settings;
        ShelfModelAdapter adapter(settings, env_, 1.0, qtItemPorts());
        ShelfModel& model = adapter.model();
        // Display 1 gets a layout and an open drawer before its wheel handler is added. Display 2
        // gets none of these.
        model.setLayouts({{1, DisplayLayout(DisplayStyle::notch(), Rect(0, 0, 1440, 900))}});
        model.drawerChanged(1);
        QList<Input> got;
        model.addWheel(1, [&](const Input& input) { got.append(input); });
        // The events carry no scroll phase, so nothing in them says when the fingers leave the
        // touchpad. The pixel values make them count as touch input.
        const auto event = [](QPoint pixels) {
            return QWheelEvent(QPointF(5, 5), QPointF(5, 5), pixels, pixels * 8, Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
        };
        QVERIFY(adapter.wheel(event(QPoint(0, 3)), 1));
        QVERIFY(adapter.wheel(event(QPoint(0, 4)), 1));
        // Both inputs are delivered during the wheel calls, with the sign changed. The outer
        // parentheses keep the comma in the list from splitting the macro's arguments.
        QCOMPARE(got, (QList<Input>{Input::touch(-3), Input::touch(-4)}));
        // No third event is sent: the lifted input comes by itself once the touchpad has been
        // quiet for a while.
        QTRY_COMPARE(got.size(), 3);
        QCOMPARE(got.last(), Input::lifted());
        QVERIFY(!adapter.wheel(event(QPoint(0, 3)), 2));  // another display's panel: not taken
    }
};

VIREKO_TEST(ShelfModelAdapterTest)
#include "ShelfModelAdapterTest.moc"
