// Hide, delete and undo on the shelf model: the held command, its countdown and the trash of originals.
#include "core/motion/Motion.h"
#include "tests/core/shelf/ShelfModelFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;

namespace {

// Looks an item up by id in the visible snapshot. Without a match it returns an empty static item,
// so that the reference does not point at a local.
const ShelfItem& shown(Harness& h, const QString& id)
{
    for (const ShelfItem& item : h.model->visibleSnapshot().items)
        if (item.id == id) return item;
    static const ShelfItem none;
    return none;
}

// Asks the published groups, not the snapshot, so an item counts as on the shelf when a group
// shows it.
bool onShelf(Harness& h, const QString& id)
{
    for (const SessionGroup& group : h.model->groups())
        for (const ShelfItem& item : group.items())
            if (item.id == id) return true;
    return false;
}

// Items whose source files are `/src/<path>`.
Snapshot withSources(const QStringList& codes, const QStringList& paths, const QStringList& hidden = {})
{
    Snapshot snapshot = shelf(codes, hidden);
    // Items are matched to their codes by id, since the fixture need not keep the given order.
    // paths needs an entry for each code; an empty one leaves the item without a source file.
    for (qsizetype i = 0; i < snapshot.items.size(); ++i)
        for (qsizetype j = 0; j < codes.size(); ++j)
            if (snapshot.items[i].id == codes[j] && !paths[j].isEmpty())
                snapshot.items[i].sourcePath = "/src/" + paths[j];
    for (ShelfItem& item : snapshot.hidden)
        item.sourcePath = "/src/" + item.id;
    return snapshot;
}

}  // namespace

// Runs the held hide and delete through the whole model, with a scheduler whose time the tests
// move by hand. A command waits in the model for 4 seconds of open shelf and then goes to the
// engine; a new command, commitPending or shutdown sends it early, and undoLast drops it. With
// deleteOriginals on, the recorded source files go to the trash when the delete is sent, not when
// it is held.
class ShelfUndoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hideIsSentAfterTheOpenWindow()
    {
        Harness h;
        h.deliver(shelf({"a", "b"}));
        h.model->drawerChanged(1);
        h.model->hide(shown(h, "a"));
        QVERIFY(!onShelf(h, "a"));
        QCOMPARE(h.model->pendingUndo()->message(), QString("Hidden \u201Ca.png\u201D"));
        QCOMPARE(h.animator.asked.back(), Motion::foldSpring2());
        // The window is 4 s: 1.5 s here leave 2.5, and another 1.5 after reopening leave 1.
        h.scheduler.advance(1.5);
        QVERIFY(h.takeCalls().isEmpty());
        h.model->drawerChanged(std::nullopt);  // 2.5 s left: paused however long the shelf stays shut
        h.scheduler.advance(60);
        QCOMPARE(*h.model->undoRemaining(), 2.5);
        h.model->drawerChanged(1);
        h.scheduler.advance(1.5);
        h.model->setToastHovered(true);  // 1 s left: the pointer on the toast pauses it
        h.scheduler.advance(10);
        QVERIFY(h.takeCalls().isEmpty());
        h.model->setToastHovered(false);
        // 0.99 of the last second is just short of the end and the next 0.02 passes it, which
        // shows that the pauses neither cost nor gained time.
        h.scheduler.advance(0.99);
        QVERIFY(h.takeCalls().isEmpty());
        h.scheduler.advance(0.02);
        QCOMPARE(h.takeCalls(), QStringList{"1: hide a"});
        QCOMPARE(h.model->pendingUndo(), std::nullopt);
        QCOMPARE(h.model->undoRemaining(), std::nullopt);
        QVERIFY(!onShelf(h, "a"));  // the sent hide keeps it away until the engine reports it hidden
    }

    void scaledWindow()
    {
        // A scale of 2 makes the 4 s window 8 s: nothing is sent at 7.9, and the hide is out by
        // 8.1.
        Harness h({}, 2.0);
        h.deliver(shelf({"a"}));
        h.model->drawerChanged(1);
        h.model->hide(shown(h, "a"));
        h.scheduler.advance(7.9);
        QVERIFY(h.takeCalls().isEmpty());
        h.scheduler.advance(0.2);
        QCOMPARE(h.takeCalls(), QStringList{"1: hide a"});
    }

    void aSecondCommandSendsTheFirst()
    {
        Harness h;
        h.deliver(shelf({"a", "b", "c"}));
        h.model->drawerChanged(1);
        h.model->hide(shown(h, "a"));
        h.scheduler.advance(1);
        h.model->hide(shown(h, "b"));
        QCOMPARE(h.takeCalls(), QStringList{"1: hide a"});
        // Had b taken over a's countdown, its hide would have gone out after 3 s.
        h.scheduler.advance(3.9);  // a full new window
        QVERIFY(h.takeCalls().isEmpty());
        h.model->undoLast();
        QVERIFY(onShelf(h, "b"));
        QVERIFY(!onShelf(h, "a"));
        QCOMPARE(h.model->pendingUndo(), std::nullopt);
        h.scheduler.advance(10);
        QVERIFY(h.takeCalls().isEmpty());
    }

    void deleteOriginals_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QStringList>("trashed");
        // a and b name the same source file, which must go to the trash once; c has none.
        QTest::newRow("on") << true << false << QStringList{"/src/shared.png"};
        QTest::newRow("on, undone") << true << true << QStringList{};
        QTest::newRow("off") << false << false << QStringList{};
    }
    void deleteOriginals()
    {
        QFETCH(bool, setting);
        QFETCH(bool, undo);
        QFETCH(QStringList, trashed);
        Preferences prefs;
        prefs.deleteOriginals = setting;
        Harness h(prefs);
        h.deliver(withSources({"a", "b", "c"}, {"shared.png", "shared.png", ""}));
        h.model->drawerChanged(1);
        h.model->deleteItems({shown(h, "a"), shown(h, "b"), shown(h, "c")});
        QVERIFY(h.workspace.trashed.isEmpty());  // nothing moves while the delete is held
        QCOMPARE(h.model->pendingUndo()->message(), QString("Deleted 3 items"));
        if (undo) h.model->undoLast();
        // After an undo nothing is held, so this sends and trashes nothing.
        h.model->commitPending();
        QCOMPARE(h.workspace.trashed, trashed);
        QCOMPARE(h.takeCalls(), undo ? QStringList() : QStringList{"1: delete a,b,c"});
        // The recorded paths went with the delete or the undo: a later delete of other items moves nothing
        // more.
        h.model->deleteItems({});
        h.model->commitPending();
        QCOMPARE(h.workspace.trashed, trashed);
    }

    void deleteAllSparesArrivals()
    {
        Preferences prefs;
        prefs.deleteOriginals = true;
        Harness h(prefs);
        h.model->deleteAll();  // nothing shown: nothing held
        QCOMPARE(h.model->pendingUndo(), std::nullopt);
        h.deliver(withSources({"a"}, {"a.png"}, {"h"}));
        h.model->drawerChanged(1);
        // Takes in the shown item and the hidden h, hence 2 items. What it covers is fixed now, so
        // n, which arrives later, is neither deleted nor trashed when the shutdown sends the
        // command.
        h.model->deleteAll();
        QCOMPARE(h.model->pendingUndo()->message(), QString("Deleted 2 items"));
        QVERIFY(h.model->groups().isEmpty());
        h.deliver(withSources({"a", "n"}, {"a.png", "n.png"}, {"h"}));  // arrives during the window
        QVERIFY(onShelf(h, "n"));
        h.model->shutdown();
        QCOMPARE(h.takeCalls(), (QStringList{"1: deleteAll sparing n", "1: stop"}));
        QCOMPARE(h.workspace.trashed, (QStringList{"/src/a.png", "/src/h"}));
    }

    void unhideLetsAnEarlierHideShowAgain()
    {
        Harness h;
        h.deliver(shelf({"a", "b"}));
        h.model->drawerChanged(1);
        // Copied, because the item is needed again for the unhide, when it is no longer among the
        // visible ones.
        const ShelfItem a = shown(h, "a");
        h.model->hide(a);
        h.model->commitPending();
        QCOMPARE(h.takeCalls(), QStringList{"1: hide a"});
        h.deliver(shelf({"b"}, {"a"}));
        // An unhide is not held: the engine gets it at once.
        h.model->unhide({a});
        QCOMPARE(h.takeCalls(), QStringList{"1: unhide a"});
        QVERIFY(!onShelf(h, "a"));  // back with the engine's next snapshot
        h.deliver(shelf({"a", "b"}));
        QVERIFY(onShelf(h, "a"));
    }
};

VIREKO_TEST(ShelfUndoTest)
#include "ShelfUndoTest.moc"
