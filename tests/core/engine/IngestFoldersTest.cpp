// Ingest of watched-folder files: their sessions, identities, renames and moves, the agent's own copies of
// them, and the regrouping of folder items into their folder's session.
#include "core/engine/FolderIdentity.h"
#include "core/engine/Ingest.h"
#include "core/model/Hex.h"
#include "tests/core/engine/IngestFixtures.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

using Outcome = Ingest::Outcome;

std::optional<QString> some(const QString& text)
{
    return text;
}

// A folder candidate as the engine makes it: no session, and the time the file arrived.
Candidate arrival(const QString& path, Date modified, Date arrived)
{
    Candidate candidate = fileCandidate(Source::folder, path, modified, std::nullopt);
    candidate.arrivedAt = arrived;
    return candidate;
}

}  // namespace

class IngestFoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void watchedRoot_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");  // empty for none
        QTest::newRow("inner of nested roots")
            << QStringList{u"/a"_s, u"/a/b"_s} << u"/a/b/c.png"_s << u"/a/b"_s;
        QTest::newRow("inner listed first")
            << QStringList{u"/a/b"_s, u"/a"_s} << u"/a/b/c.png"_s << u"/a/b"_s;
        QTest::newRow("a sibling's name") << QStringList{u"/a"_s, u"/a/b"_s} << u"/a/bc.png"_s << u"/a"_s;
        QTest::newRow("the root itself") << QStringList{u"/a"_s} << u"/a"_s << u"/a"_s;
        QTest::newRow("trailing slash kept") << QStringList{u"/a/"_s} << u"/a/x.png"_s << u"/a/"_s;
        QTest::newRow("the file system root") << QStringList{u"/"_s} << u"/x.png"_s << QString();
        QTest::newRow("outside") << QStringList{u"/a"_s} << u"/ab/x.png"_s << QString();
        QTest::newRow("no roots") << QStringList{} << u"/a/x.png"_s << QString();
    }

    void watchedRoot()
    {
        QFETCH(QStringList, roots);
        QFETCH(QString, path);
        QFETCH(QString, root);
        const auto found = WatchedFolder::root(path, roots);
        QCOMPARE(found, root.isEmpty() ? std::nullopt : some(root));
    }

    void folderSessions()
    {
        IngestRig rig;
        QCOMPARE(rig.ingest->folderSession(u"/w/"_s, launch + 100), u"folder:/w/"_s);
        Session expected(u"folder:/w/"_s, std::nullopt, u"/w/"_s, std::nullopt, launch + 100, launch + 100);
        QCOMPARE(rig.store->sessions().value(u"folder:/w/"_s), expected);

        rig.ingest->folderSession(u"/w/"_s, launch + 50);
        rig.ingest->folderSession(u"/w/"_s, launch + 200);
        expected.startedAt = launch + 50;
        expected.lastActive = launch + 200;
        QCOMPARE(rig.store->sessions().value(u"folder:/w/"_s), expected);
        const qint64 revision = rig.store->revision();
        rig.ingest->folderSession(u"/w/"_s, launch + 150);
        QCOMPARE(rig.store->revision(), revision);
        // Folder sessions never count as activity.
        QVERIFY(rig.ingest->activity.lastActive().empty());
    }

    void newFolderFile()
    {
        IngestRig rig;
        const QString root = rig.folder(u"watch"_s);
        rig.ingest->folderRoots = {root};
        const QByteArray bytes = jpegBytes(50);
        const QString path = rig.write(u"watch/a.jpg"_s, bytes);
        const QString id = FolderIdentity::itemID(Hex::sha256(bytes), path);
        QCOMPARE(rig.ingest->ingest(arrival(path, launch + 100, launch + 150)), Outcome::added(id));
        const ShelfItem& item = rig.item(id);
        QCOMPARE(item.sessionID, Session::folderID(root));
        QCOMPARE(item.createdAt, launch + 150);  // the arrival, not the modification
        QCOMPARE(item.title, u"a.jpg"_s);
        QCOMPARE(item.sourcePath, some(path));
        QCOMPARE(item.sourceKinds, SourceSet{Source::folder});
        QVERIFY(!item.captureID && !item.seenAt);
        QVERIFY(rig.hasThumbnail(id));
        QCOMPARE(rig.store->sessions().value(Session::folderID(root)).startedAt, launch + 150);

        // Seen again at its path: nothing is written.
        const qint64 revision = rig.store->revision();
        QCOMPARE(rig.ingest->ingest(arrival(path, launch + 100, launch + 150)), Outcome::merged(id));
        QCOMPARE(rig.store->revision(), revision);
    }

    void rejectedFolderFileStillMakesItsSession()
    {
        IngestRig rig;
        const QString root = rig.folder(u"watch"_s);
        rig.ingest->folderRoots = {root};
        const QString path = rig.write(u"watch/tiny.jpg"_s, jpegBytes(51, 8, 8));
        QCOMPARE(rig.ingest->ingest(arrival(path, launch + 10, launch + 20)).kind, Outcome::Kind::rejected);
        QVERIFY(rig.store->items().isEmpty());
        QCOMPARE(rig.store->sessions().keys(), QStringList{Session::folderID(root)});
    }

    void watchedFileMoves_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("toRoot");
        QTest::addColumn<bool>("staysInPlace");
        QTest::newRow("renamed in its folder") << u"watch/b.jpg"_s << u"watch"_s << true;
        QTest::newRow("moved to a sub-folder") << u"watch/sub/b.jpg"_s << u"watch"_s << false;
        QTest::newRow("moved to another watched folder") << u"other/b.jpg"_s << u"other"_s << false;
    }

    void watchedFileMoves()
    {
        QFETCH(QString, to);
        QFETCH(QString, toRoot);
        QFETCH(bool, staysInPlace);
        IngestRig rig;
        rig.ingest->folderRoots = {rig.folder(u"watch"_s), rig.folder(u"other"_s)};
        const QByteArray bytes = jpegBytes(52);
        const QString key = Hex::sha256(bytes);
        const QString from = rig.write(u"watch/a.jpg"_s, bytes);
        const QString id = FolderIdentity::itemID(key, from);
        QCOMPARE(rig.ingest->ingest(arrival(from, launch + 100, launch + 150)), Outcome::added(id));
        rig.store->markSeen({id}, launch + 160);
        ShelfItem withPrompt = rig.item(id);
        withPrompt.promptID = u"p1"_s;
        rig.store->upsert(withPrompt);
        const ShelfItem before = rig.item(id);

        const QString target = rig.path(to);
        QVERIFY(QFile::rename(from, target));
        QCOMPARE(rig.ingest->ingest(arrival(target, launch + 200, launch + 250)), Outcome::updated(id));
        QCOMPARE(rig.store->items().size(), 1);
        QCOMPARE(rig.copies().size(), 1);
        const ShelfItem& moved = rig.item(id);
        QCOMPARE(moved.sourcePath, some(target));
        QCOMPARE(moved.title, u"b.jpg"_s);
        QCOMPARE(moved.fileURL, before.fileURL);
        if (staysInPlace) {
            QCOMPARE(moved.sessionID, before.sessionID);
            QCOMPARE(moved.createdAt, before.createdAt);
            QCOMPARE(moved.seenAt, before.seenAt);
            QCOMPARE(moved.promptID, before.promptID);
        } else {
            QCOMPARE(moved.sessionID, Session::folderID(rig.folder(toRoot)));
            QCOMPARE(moved.createdAt, launch + 250);
            QVERIFY(!moved.seenAt);
            QVERIFY(!moved.promptID);
        }
        QCOMPARE(rig.store->sessions().value(moved.sessionID).lastActive, launch + 250);

        // An identical file appearing at the old path finds its identifier taken.
        rig.write(u"watch/a.jpg"_s, bytes);
        QCOMPARE(rig.ingest->ingest(arrival(from, launch + 300, launch + 300)), Outcome::added(id + u'-'));
        QCOMPARE(rig.item(id + u'-').sourcePath, some(from));
        QCOMPARE(rig.item(id).sourcePath, some(target));
    }

    void identicalFilesInWatchedFolder()
    {
        IngestRig rig;
        rig.ingest->folderRoots = {rig.folder(u"watch"_s)};
        const QByteArray bytes = jpegBytes(53);
        const QString key = Hex::sha256(bytes);
        const QString a = rig.write(u"watch/a.jpg"_s, bytes);
        const QString b = rig.write(u"watch/b.jpg"_s, bytes);
        QCOMPARE(rig.ingest->ingest(arrival(a, launch + 10, launch + 10)),
                 Outcome::added(FolderIdentity::itemID(key, a)));
        QCOMPARE(rig.ingest->ingest(arrival(b, launch + 20, launch + 20)),
                 Outcome::added(FolderIdentity::itemID(key, b)));
        QCOMPARE(rig.store->itemsWithContent(key).size(), 2);
        const QStringList ids = rig.store->items().keys();
        QCOMPARE(ids.size(), 2);
        QCOMPARE(ids[0].left(66), ids[1].left(66));  // the content key and "~f"
        QVERIFY(ids[0] != ids[1]);
    }

    void agentCopyOfWatchedFile()
    {
        IngestRig rig;
        rig.ingest->folderRoots = {rig.folder(u"watch"_s)};
        const QByteArray bytes = jpegBytes(54);
        const QString key = Hex::sha256(bytes);
        const QString kept = rig.write(u"watch/logo.jpg"_s, bytes);
        const QString folderID = FolderIdentity::itemID(key, kept);
        QCOMPARE(rig.ingest->ingest(arrival(kept, launch + 10, launch + 10)), Outcome::added(folderID));

        // The agent writes the same picture to its scratchpad: its own item, under the bare key.
        const QString scratch = rig.write(u"scratch/logo.jpg"_s, bytes);
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, scratch, launch + 20)),
                 Outcome::added(key));
        QCOMPARE(rig.item(folderID).sourceKinds, SourceSet{Source::folder});
        QCOMPARE(rig.item(key).sourceKinds, SourceSet{Source::scratchpad});
        QCOMPARE(rig.item(key).sessionID, u"s1"_s);

        // Bare bytes reported by a watched folder take the bare key for a folder-only item; the agent's
        // copy then keeps apart under "~claude".
        IngestRig other;
        const QByteArray more = jpegBytes(55);
        const QString moreKey = Hex::sha256(more);
        Candidate bare = bytesCandidate(more, u"jpg"_s, launch + 10, std::nullopt);
        bare.source = Source::folder;
        QCOMPARE(other.ingest->ingest(bare), Outcome::added(moreKey));
        QVERIFY(FolderIdentity::isFolderOnly(other.item(moreKey)));
        const QString agentPath = other.write(u"scratch/more.jpg"_s, more);
        QCOMPARE(other.ingest->ingest(fileCandidate(Source::scratchpad, agentPath, launch + 20)),
                 Outcome::added(moreKey + u"~claude"_s));
        // Seen again from the transcript it joins the agent's item, never the folder's.
        QCOMPARE(other.ingest->ingest(bytesCandidate(more, u"jpg"_s, launch + 30)),
                 Outcome::merged(moreKey + u"~claude"_s));
    }

    void hiddenAndDeletedFolderFiles()
    {
        IngestRig rig;
        rig.ingest->folderRoots = {rig.folder(u"watch"_s)};
        const QString path = rig.write(u"watch/h.jpg"_s, jpegBytes(56));
        const Outcome first = rig.ingest->ingest(arrival(path, launch + 10, launch + 10));
        rig.store->hide(first.text);
        QCOMPARE(rig.ingest->ingest(arrival(path, launch + 10, launch + 10)),
                 Outcome::rejected(u"hidden from the shelf"_s));

        // A file the agent read from the watched folder, hidden under the bare key, hides the folder file
        // at that path only.
        const QByteArray read = jpegBytes(57);
        const QString readKey = Hex::sha256(read);
        const QString readPath = rig.write(u"watch/read.jpg"_s, read);
        Candidate viaTool = bytesCandidate(read, u"jpg"_s, launch + 20);
        viaTool.readPath = readPath;
        QCOMPARE(rig.ingest->ingest(viaTool), Outcome::added(readKey));
        QCOMPARE(rig.item(readKey).sourcePath, some(readPath));
        rig.store->hide(readKey);
        QCOMPARE(rig.ingest->ingest(arrival(readPath, launch + 20, launch + 20)),
                 Outcome::rejected(u"hidden from the shelf"_s));
        const QString copy = rig.write(u"watch/copy.jpg"_s, read);
        QCOMPARE(rig.ingest->ingest(arrival(copy, launch + 20, launch + 20)),
                 Outcome::added(FolderIdentity::itemID(readKey, copy)));

        // Deleted: the same arrival stays away, a later one (the file put back) comes again.
        const QString d = rig.write(u"watch/d.jpg"_s, jpegBytes(58));
        const Outcome added = rig.ingest->ingest(arrival(d, launch + 30, launch + 30));
        rig.now = launch + 100;
        QCOMPARE(rig.store->deleteItems({added.text}), 1);
        QCOMPARE(rig.ingest->ingest(arrival(d, launch + 30, launch + 30)), Outcome::rejected(u"deleted"_s));
        QCOMPARE(rig.ingest->ingest(arrival(d, launch + 30, launch + 101)), Outcome::added(added.text));
    }

    void folderCandidateOutsideEveryRoot()
    {
        IngestRig rig;
        rig.ingest->folderRoots = {rig.folder(u"watch"_s)};
        const QString path = rig.write(u"elsewhere/x.jpg"_s, jpegBytes(59));
        const Outcome outcome = rig.ingest->ingest(arrival(path, launch + 10, launch + 10));
        QCOMPARE(rig.item(outcome.text).sessionID, Session::unsortedID());
    }

    void regroupFolderItems()
    {
        IngestRig rig;
        const QString root = rig.folder(u"watch"_s);
        // Found before the folder was watched: one while no session was active, one during s1.
        const QString lone = rig.write(u"watch/lone.jpg"_s, jpegBytes(60));
        const Outcome loneItem = rig.ingest->ingest(arrival(lone, launch + 10, launch + 10));
        QCOMPARE(rig.item(loneItem.text).sessionID, Session::unsortedID());
        rig.now = launch + 20;
        rig.ingest->noteSession(
            {u"s1"_s, std::nullopt, std::nullopt, std::nullopt, launch + 20, std::nullopt});
        const QString during = rig.write(u"watch/sub/during.jpg"_s, jpegBytes(61));
        const Outcome duringItem = rig.ingest->ingest(arrival(during, launch + 30, launch + 30));
        ShelfItem prompted = rig.item(duringItem.text);
        QCOMPARE(prompted.sessionID, u"s1"_s);
        prompted.promptID = u"p1"_s;
        rig.store->upsert(prompted);
        // Left alone: a file outside the root, one the agent also made, one already in a folder session.
        const QString outside = rig.write(u"elsewhere/x.jpg"_s, jpegBytes(62));
        const Outcome outsideItem = rig.ingest->ingest(arrival(outside, launch + 40, launch + 40));
        const QString shared = rig.write(u"watch/shared.jpg"_s, jpegBytes(63));
        const Outcome sharedItem = rig.ingest->ingest(arrival(shared, launch + 50, launch + 50));
        ShelfItem alsoAgent = rig.item(sharedItem.text);
        alsoAgent.sourceKinds.insert(Source::scratchpad);
        rig.store->upsert(alsoAgent);
        const QString grouped = rig.write(u"watch/grouped.jpg"_s, jpegBytes(64));
        const Outcome groupedItem = rig.ingest->ingest(arrival(grouped, launch + 60, launch + 60));
        ShelfItem inOld = rig.item(groupedItem.text);
        inOld.sessionID = u"folder:/old"_s;
        rig.store->upsert(inOld);
        const QMap<QString, ShelfItem> before = rig.store->items();

        rig.ingest->folderRoots = {root};
        rig.ingest->regroupFolderItems();
        for (const QString& id : {loneItem.text, duringItem.text}) {
            QCOMPARE(rig.item(id).sessionID, Session::folderID(root));
            QVERIFY(!rig.item(id).promptID);
        }
        for (const QString& id : {outsideItem.text, sharedItem.text, groupedItem.text})
            QCOMPARE(rig.item(id), before.value(id));
        const Session folder = rig.store->sessions().value(Session::folderID(root));
        QCOMPARE(folder.startedAt, launch + 10);
        QCOMPARE(folder.lastActive, launch + 30);
        QCOMPARE(folder.cwd, some(root));
        QCOMPARE(FolderIdentity::folderKey(rig.item(duringItem.text)),
                 some(Session::folderID(root) + u'|' + root + u"/sub"_s));
    }
};

VIREKO_TEST(IngestFoldersTest)
#include "IngestFoldersTest.moc"
