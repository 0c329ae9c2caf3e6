// Item actions of the shelf model: clicks, opening, preview, compare, reveal, copy and drag-out.
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/core/shelf/ShelfModelFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;

namespace {

// An image with `earlier` stored versions before its current file, made from the prompts p0, p1, …
ShelfItem rewritten(const QString& id, int earlier, const QString& session = "s1")
{
    ShelfItem made = item(id, session, 100);
    made.fileURL = QUrl::fromLocalFile("/store/" + id + ".png");
    made.sourcePath = "/work/" + id + ".png";
    // The current file continues the numbering: with two earlier versions they come from p0 and
    // p1, and the item itself from p2.
    made.promptID = "p" + QString::number(earlier);
    QList<ItemVersion> versions;
    for (int i = 0; i < earlier; ++i)
        versions.append({QUrl::fromLocalFile("/store/" + id + QString::number(i) + ".png"), Date(10 + i),
                         "p" + QString::number(i), 64, 48});
    // Without earlier versions the field stays unset, rather than holding an empty list.
    if (earlier > 0) made.versions = versions;
    return made;
}

// Only the items of the base snapshot are replaced, so a test that needs prompts adds them
// afterwards.
Snapshot with(QList<ShelfItem> items)
{
    Snapshot snapshot = shelf({});
    snapshot.items = std::move(items);
    return snapshot;
}

}  // namespace

// Each test drives the model through a Harness, whose fakes log calls as short strings. takeCalls
// hands over the calls logged since it was last asked, so an empty result means that the steps
// since then marked nothing as seen.
class ShelfActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openTarget_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("opened");
        // An empty remote or file column leaves that field unset. An https address is preferred;
        // failing that, the local file is taken; failing both, there is no target.
        QTest::newRow("https preferred") << "https://claude.ai/a/1"
                                         << "/store/a.html"
                                         << "https://claude.ai/a/1";
        // QUrl lowercases the scheme when parsing, so the expected text differs from the input.
        QTest::newRow("https upper case") << "HTTPS://claude.ai/a/1"
                                          << ""
                                          << "https://claude.ai/a/1";
        QTest::newRow("http falls back to the file") << "http://claude.ai/a"
                                                     << "/store/a.html"
                                                     << "file:///store/a.html";
        QTest::newRow("javascript refused") << "javascript:alert(1)"
                                            << ""
                                            << "";
        // A file address counts only in the item's file field. As a remote address it is refused
        // like other schemes that are not https, and with no file set nothing is left to open.
        QTest::newRow("file address as remote") << "file:///etc/passwd"
                                                << ""
                                                << "";
        QTest::newRow("custom scheme") << "vscode://open?x=1"
                                       << "/store/a.png"
                                       << "file:///store/a.png";
        QTest::newRow("local file") << ""
                                    << "/store/a b.png"
                                    << "file:///store/a b.png";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "";
    }
    void openTarget()
    {
        QFETCH(QString, remote);
        QFETCH(QString, file);
        QFETCH(QString, opened);
        ShelfItem made = item("a", "s1", 1);
        if (!remote.isEmpty()) made.remoteURL = QUrl(remote);
        if (!file.isEmpty()) made.fileURL = QUrl::fromLocalFile(file);
        const std::optional<QUrl> target = ShelfModel::openTarget(made);
        // PreferLocalFile prints a file address as a bare path, so the expected value is turned
        // into a path as well. That also keeps the space in "a b.png" from being compared in
        // encoded form.
        QCOMPARE(target ? target->toString(QUrl::PreferLocalFile | QUrl::RemoveUserInfo) : QString(),
                 opened.startsWith("file://") ? QUrl(opened).toLocalFile() : opened);

        // The second half checks that opening uses the same choice: the item is marked seen only
        // when there was something to open.
        Harness h;
        h.deliver(with({made}));
        h.model->openExternally(made);
        QCOMPARE(h.workspace.opened.size(), opened.isEmpty() ? 0 : 1);
        QCOMPARE(h.takeCalls(), opened.isEmpty() ? QStringList() : QStringList{"1: markSeen a"});
    }

    // One long sequence on a single model: every step builds on the selection, viewer and preview
    // state the previous one left, so the order cannot be changed freely.
    void clicks()
    {
        Harness h;
        QStringList events;
        h.model->onPreviewOpened = [&] { events.append("suspend"); };
        h.model->onViewed = [&](const ShelfItem& i) { events.append("viewed " + i.id); };
        ShelfItem page = item("p", "s1", 1);
        page.remoteURL = QUrl("https://claude.ai/p");
        page.fileURL = QUrl::fromLocalFile("/store/p.html");
        h.deliver(with({page, rewritten("r", 1), rewritten("q", 2), item("v", "s1", 5)}));
        // A drawer has to be open before compare() does anything, as
        // compareNeedsAnOpenImageWithVersions shows.
        h.model->drawerChanged(1);

        h.model->click(page, 1);  // a single click only selects
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("p"));
        QVERIFY(h.workspace.opened.isEmpty() && h.takeCalls().isEmpty());

        h.model->click(page, 2);
        // The order matters: the preview-opened report comes before the item is reported as
        // viewed.
        QCOMPARE(events, (QStringList{"suspend", "viewed p"}));
        QCOMPARE(h.workspace.opened, QStringList{"https://claude.ai/p"});
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen p"});

        // With the viewer open: retarget to an image with versions, leave it for a non-image, close for one
        // version.
        h.model->compare(rewritten("r", 1));
        QCOMPARE(h.compare.calls, QStringList{"open r.png"});
        // A single click is enough once the viewer is open, because q is an image with earlier
        // versions.
        h.model->click(rewritten("q", 2), 1);
        QCOMPARE(h.compare.calls.last(), QString("open q.png"));
        QCOMPARE(h.model->comparing()->id, QString("q"));
        ShelfItem video = item("v", "s1", 5);
        video.kind = ShelfItemKind::video;
        // The video is given a version too, so it is its kind, not a lack of versions, that keeps
        // the viewer from following the click.
        video.versions = QList<ItemVersion>{{}};
        h.model->click(video, 1);
        QVERIFY(h.compare.isOpen());
        h.model->click(item("v", "s1", 5), 1);
        QVERIFY(!h.compare.isOpen());

        // With the preview open, a click moves it.
        h.preview.open = true;
        h.model->click(rewritten("r", 1), 1);
        QCOMPARE(h.preview.calls.last(), QString("show file:///store/r.png r.png"));

        // A press that turned into a drag: nothing at all.
        h.model->pressBegan();
        h.model->beginDragOut(page, Size{100, 80});
        QCOMPARE(h.dragOut.began, QStringList{"p /store1/items"});
        h.model->click(video, 2);
        // Still r, from the click that moved the preview.
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("r"));
        const QStringList compareCalls = h.compare.calls;
        h.model->tapCompare(rewritten("q", 2));
        QCOMPARE(h.compare.calls, compareCalls);
        int ended = 0;
        // Attached only now, so it counts nothing but the end of this drag.
        h.model->onInteractionEnded = [&] { ++ended; };
        h.model->dragOutEnded();
        QCOMPARE(ended, 1);
    }

    void previewNeedsAFile()
    {
        Harness h;
        h.model->drawerChanged(1);
        // This item has a web address but no local file, and the preview shows only files.
        ShelfItem remoteOnly = item("w", "s1", 1);
        remoteOnly.kind = ShelfItemKind::artifact;
        remoteOnly.remoteURL = QUrl("https://claude.ai/w");
        h.model->preview(remoteOnly);
        ShelfItem unreadable = item("u", "s1", 1);
        // A source path that cannot be read counts as no file. Neither attempt may mark the item
        // seen.
        unreadable.sourcePath = "/gone/u.png";
        h.model->preview(unreadable);
        QVERIFY(h.preview.calls.isEmpty());
        QVERIFY(h.takeCalls().isEmpty());

        h.workspace.readable.insert("/here/u.png");
        unreadable.sourcePath = "/here/u.png";
        // With no stored file set, the readable source path is shown. Quick look also selects the
        // item.
        h.model->quickLook(unreadable);
        QCOMPARE(h.preview.calls, QStringList{"show file:///here/u.png u.png"});
        QCOMPARE(h.preview.lastThumb, QString("/store1/thumbs/u.jpg"));
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("u"));
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen u"});
        // The preview grows out of the thumbnail only while the item is visible on the open display.
        h.anchors.frames[{1, "u"}] = Rect(5, 5, 40, 30);
        // The frame is already known, but the item has not been reported as appeared yet. The
        // source is asked again on every call, so the same preview gives the rectangle once
        // itemAppeared has run.
        QCOMPARE(h.preview.lastSource(), std::nullopt);
        h.model->itemAppeared("u", 1);
        QCOMPARE(h.preview.lastSource(), std::optional<Rect>(Rect(5, 5, 40, 30)));
    }

    void compareNeedsAnOpenImageWithVersions()
    {
        Harness h;
        // Three separate reasons to refuse: a video even with earlier versions, an image before
        // any drawer is open, and an image with no earlier version.
        ShelfItem video = rewritten("v", 2);
        video.kind = ShelfItemKind::video;
        h.model->compare(rewritten("r", 2));  // no open drawer
        h.model->drawerChanged(1);
        h.model->compare(video);
        h.model->compare(rewritten("o", 0));
        QVERIFY(h.compare.calls.isEmpty());
        QVERIFY(h.takeCalls().isEmpty());
    }

    void versionsAndPromptLabels()
    {
        Harness h;
        Snapshot snapshot = with({rewritten("r", 2)});
        // A label is the first line after any leading line breaks, trimmed. p0 skips two breaks
        // and loses its indent. p1 holds nothing but breaks, so it has no label. In p2 the first
        // line is only spaces and a tab; it trims to nothing and the text after it is not used
        // instead. Where an id occurs twice, the first prompt wins.
        snapshot.prompts = {{"p0", "s1", Date(1), "\n\n   first line, indented  \nsecond"},
                            {"p1", "s1", Date(2), "\n\r\n\u2028"},
                            {"p0", "s1", Date(3), "a later prompt with the same id"},
                            {"p2", "s1", Date(4), "  \t\nwhat follows a blank line"}};
        h.deliver(snapshot);
        const QList<CompareEntry> entries = h.model->versions(rewritten("r", 2));
        // Two stored versions plus the current file, with ids counting from the oldest.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].id, 0);
        QCOMPARE(entries[2].id, 2);
        QCOMPARE(entries[2].url, QUrl::fromLocalFile("/store/r.png"));  // the current file last
        QCOMPARE(entries[0].prompt, std::optional<QString>("first line, indented"));
        QCOMPARE(entries[1].prompt, std::nullopt);
        QCOMPARE(entries[2].prompt, std::nullopt);
        QCOMPARE(entries[0].pixels, std::optional<Size>(Size{64, 48}));
        // Only stored versions carry a pixel size here.
        QCOMPARE(entries[2].pixels, std::nullopt);
    }

    void revealAndCopy()
    {
        Harness h;
        ShelfItem both = rewritten("a", 0);
        both.remoteURL = QUrl("https://claude.ai/a");
        // The original is revealed while it exists; once it is gone the stored copy takes its
        // place.
        h.workspace.existing.insert("/work/a.png");
        h.model->revealInFinder(both);
        h.workspace.existing.clear();
        h.model->revealInFinder(both);
        QCOMPARE(h.workspace.revealed, (QStringList{"/work/a.png", "/store/a.png"}));

        // The stored file's path is copied as plain text. An item without a file gives its web
        // address instead.
        h.model->copyPath(both);
        QCOMPARE(h.clipboard.contents, QString("text /store/a.png"));
        ShelfItem remote = item("w", "s1", 1);
        remote.remoteURL = QUrl("https://claude.ai/w");
        h.model->copyPath(remote);
        QCOMPARE(h.clipboard.contents, QString("text https://claude.ai/w"));

        h.model->copyImage(both);  // not a readable image: the clipboard keeps what it had
        QCOMPARE(h.clipboard.contents, QString("text https://claude.ai/w"));
        h.clipboard.images.insert("/store/a.png");
        // The same file under another kind. The clipboard could now read it as an image, so it is
        // the item's kind that stops the copy.
        ShelfItem document = both;
        document.kind = ShelfItemKind::pdf;
        h.model->copyImage(document);
        QCOMPARE(h.clipboard.contents, QString("text https://claude.ai/w"));
        h.model->copyImage(both);
        QCOMPARE(h.clipboard.contents, QString("image /store/a.png"));
        QVERIFY(h.takeCalls().isEmpty());  // none of these marks anything seen
    }

    void compareFollowsARewrite()
    {
        Harness h;
        h.deliver(with({rewritten("r", 1)}));
        h.model->drawerChanged(1);
        h.model->compare(rewritten("r", 1));
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("r"));
        // Drops the calls made by opening the viewer, so the later check sees only those caused by
        // the new snapshot.
        h.takeCalls();
        // The image was captured again from the same file as a new item; the old one is gone.
        ShelfItem successor = rewritten("r2", 2);
        // The source path is what links the two items: id and stored file both differ. The viewer
        // and the selection move over to r2.
        successor.sourcePath = "/work/r.png";
        h.deliver(with({successor}));
        QCOMPARE(h.model->comparing()->id, QString("r2"));
        QCOMPARE(h.model->selectedItemID(), std::optional<QString>("r2"));
        QCOMPARE(h.compare.calls.last(), QString("update r2.png"));
        // Two stored versions and the current file, so the viewer's list has grown from two to
        // three.
        QCOMPARE(h.compare.entries.size(), 3);
        // The successor is on view already, so it is marked seen without a click.
        QCOMPARE(h.takeCalls(), QStringList{"1: markSeen r2"});
        // Gone without a successor: the viewer closes; once its panel is hidden, the next snapshot forgets
        // it.
        h.deliver(with({item("x", "s1", 1)}));
        QVERIFY(!h.compare.isOpen());
        // Closed but not yet hidden: the panel is still visible, so the model keeps the item it
        // was showing.
        QVERIFY(h.model->comparing());
        // Plays the end of the closing. Hiding the panel alone changes nothing in the model; the
        // following snapshot clears the compared item.
        h.compare.visible = false;
        h.deliver(with({item("x", "s1", 2)}));
        QCOMPARE(h.model->comparing(), std::nullopt);
    }
};

VIREKO_TEST(ShelfActionsTest)
#include "ShelfActionsTest.moc"
