// Records, lookups and the store's own files: upserts, shared files and their references, version
// trimming, and the guards that keep deletions and file names inside the store's folders.
#include "core/store/Store.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

// Drives a store through its public calls and checks three things after them: the records, the
// derived lookup tables and the files on disk. Copies are made first and become referenced only
// when an item naming them is upserted; removing records takes references away, and a copy's file
// goes with the last one. The revision counter shows whether a call changed anything. The later
// tests feed in hostile ids and file URLs to check that names stay within the store's folders and
// that deletions touch nothing else.
class StoreRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upsertOfAnEqualRecordChangesNothing()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        ShelfItem item =
            withCopy(store, makeItem(u"abc~claude"_s, Date(5), u"/src/a.png"_s), u"abc~claude"_s);
        const Session session(u"s1"_s, u"slug"_s, std::nullopt, std::nullopt, Date(1), Date(2));
        const Prompt prompt{u"p1"_s, u"s1"_s, Date(3), u"draw"_s};
        store.upsert(item);
        store.upsert(session);
        store.upsert(prompt);
        // One step for each of the three upserts. Making the copy beforehand did not count, as it
        // changes no record.
        QCOMPARE(store.revision(), 3);
        // The flush clears the dirty mark, so the check below can tell that the equal upserts did
        // not set it again.
        store.flush();
        const auto refs = StoreInspector::copyRefs(store);
        store.upsert(item);
        store.upsert(session);
        store.upsert(prompt);
        QCOMPARE(store.revision(), 3);
        QVERIFY(!StoreInspector::indexDirty(store));
        // An equal upsert must not count the file a second time, or the file would outlive its
        // last item.
        QCOMPARE(StoreInspector::copyRefs(store), refs);
        QCOMPARE(StoreInspector::idsByContent(store).value(u"abc"_s), Store::IdSet{u"abc~claude"_s});

        // A changed item moves between the path tables.
        item.sourcePath = u"/src/b.png"_s;
        store.upsert(item);
        QCOMPARE(store.revision(), 4);
        QVERIFY(store.itemsAtSourcePath(u"/src/a.png"_s).isEmpty());
        QCOMPARE(store.itemsAtSourcePath(u"/src/b.png"_s).size(), 1);
        // The old path's key is gone altogether, not left behind with an empty set.
        QVERIFY(!StoreInspector::idsByPath(store).contains(u"/src/a.png"_s));
        QCOMPARE(derivedTablesMismatch(store), QString());
    }

    // Two items name one file, so its count is 2 and drops by one with each removal: the file
    // stays at 1 and goes at 0. Thumbnails belong to a single item and go at once with it.
    void aSharedFileSurvivesUntilItsLastReferenceGoes()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        const ShelfItem first = withCopy(store, makeItem(u"one"_s, Date(1)), u"shared"_s);
        ShelfItem second = makeItem(u"two"_s, Date(2));
        second.fileURL = first.fileURL;
        store.upsert(first);
        store.upsert(second);
        writeThumb(store, u"one"_s);
        writeThumb(store, u"two"_s);
        QCOMPARE(StoreInspector::copyRefs(store).value(StoreInspector::fileKey(*first.fileURL)), 2);

        store.remove(u"one"_s);
        QVERIFY(exists(*first.fileURL));
        QVERIFY(!exists(store.thumbURL(u"one"_s)));
        QVERIFY(exists(store.thumbURL(u"two"_s)));
        QCOMPARE(StoreInspector::copyRefs(store).value(StoreInspector::fileKey(*first.fileURL)), 1);

        store.remove(u"two"_s);
        QVERIFY(!exists(*first.fileURL));
        QVERIFY(!exists(store.thumbURL(u"two"_s)));
        QVERIFY(StoreInspector::copyRefs(store).isEmpty());
        // Two upserts and two removals make 4; the thumbnails written in between do not count.
        QCOMPARE(store.revision(), 4);
        store.remove(u"two"_s);  // unknown now: nothing
        QCOMPARE(store.revision(), 4);
    }

    // When a file is rewritten, the new item carries the old one's content as a version. That
    // version holds a reference of its own, so the count is 2 and removing the old item deletes
    // its thumbnail but not the copy.
    void aVersionKeepsTheFileOfTheItemItReplaced()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        const ShelfItem earlier = withCopy(store, makeItem(u"old"_s, Date(1), u"/src/a.png"_s), u"old"_s);
        store.upsert(earlier);
        writeThumb(store, u"old"_s);
        ShelfItem rewritten = withCopy(store, makeItem(u"new"_s, Date(2), u"/src/a.png"_s), u"new"_s);
        rewritten.versions = QList<ItemVersion>{*earlier.current()};
        store.upsert(rewritten);
        QCOMPARE(StoreInspector::copyRefs(store).value(StoreInspector::fileKey(*earlier.fileURL)), 2);
        store.remove(u"old"_s);
        QVERIFY(exists(*earlier.fileURL));
        QVERIFY(!exists(store.thumbURL(u"old"_s)));
        QCOMPARE(StoreInspector::copyRefs(store).value(StoreInspector::fileKey(*earlier.fileURL)), 1);
        QCOMPARE(derivedTablesMismatch(store), QString());

        // Dropping the version: the file goes once nothing names it.
        const QList<ItemVersion> dropped = *rewritten.versions;
        rewritten.versions.reset();
        store.upsert(rewritten);
        store.dropFiles(dropped);
        QVERIFY(!exists(*earlier.fileURL));
        QVERIFY(exists(*rewritten.fileURL));
    }

    // Trimming keeps the end of the list, which here holds the newest versions: of v1 to v4,
    // keeping 2 leaves v3 and v4. Asking for as many as there are must change nothing.
    void trimVersions_data()
    {
        QTest::addColumn<int>("keeping");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("to 2") << 2 << QStringList{u"v3"_s, u"v4"_s};
        QTest::newRow("to 0") << 0 << QStringList{};
        QTest::newRow("to 4 (all)") << 4 << QStringList{u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s};
    }

    void trimVersions()
    {
        QFETCH(int, keeping);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        const QStringList names{u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s};
        ShelfItem shown = withCopy(store, makeItem(u"shown"_s, Date(10)), u"shown"_s);
        ShelfItem hidden = withCopy(store, makeItem(u"hidden"_s, Date(10)), u"hidden"_s);
        QList<ItemVersion> versions;
        for (int i = 0; i < names.size(); ++i)
            versions.append(copiedVersion(store, names[i], Date(i)));
        shown.versions = versions;
        // The hidden item shares v1 and has a version of its own.
        hidden.versions = QList<ItemVersion>{versions[0], copiedVersion(store, u"h1"_s, Date(9))};
        const ShelfItem single = withCopy(store, makeItem(u"single"_s, Date(10)), u"single"_s);
        store.upsert(shown);
        store.upsert(hidden);
        store.upsert(single);
        // Set before hiding, because the hidden record takes its time from the clock.
        clock.now = Date(777);
        store.hide(u"hidden"_s);
        const qint64 revision = store.revision();

        store.trimVersions(keeping);
        const auto& result = store.items().value(u"shown"_s);
        // Copies are named after their version, so the base name of each file tells which versions
        // remain and in what order.
        QStringList names_kept;
        for (const ItemVersion& v : result.versions.value_or(QList<ItemVersion>{}))
            names_kept.append(QFileInfo(v.fileURL.toLocalFile()).completeBaseName());
        QCOMPARE(names_kept, kept);
        if (keeping == 0) QVERIFY(!result.versions.has_value());  // absent, never an empty list
        for (int i = 0; i < names.size(); ++i) {
            // v1 stays while the hidden record still names it.
            const bool namedByHidden = i == 0 && keeping >= 2;
            QCOMPARE(exists(versions[i].fileURL), kept.contains(names[i]) || namedByHidden);
        }
        const HiddenRecord record = store.hiddenItems().value(u"hidden"_s);
        QCOMPARE(record.hiddenAt, Date(777));
        // The hidden record has two versions, so keeping 4 leaves both and keeping 0 leaves none.
        QCOMPARE(record.item.versions.value_or(QList<ItemVersion>{}).size(), std::min(keeping, 2));
        QVERIFY(exists(*single.fileURL));
        // Trimming several records is one change: the revision rises by 1 although both the shown
        // and the hidden item lose versions at 0. It stays put when nothing was trimmed.
        QCOMPARE(store.revision(), keeping >= 4 ? revision : revision + 1);
        QCOMPARE(derivedTablesMismatch(store), QString());
    }

    // The file name comes from the id and extension alone. If that file exists, its URL is
    // returned and the new bytes are ignored, so a caller must not reuse an id for different
    // content.
    void copyInKeepsAnExistingFile()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        const auto first = store.copyIn("first", u"abc"_s, u"png"_s);
        QVERIFY(first);
        QCOMPARE(*first, QUrl::fromLocalFile(dir.path() + u"/items/abc.png"_s));
        QCOMPARE(store.copyIn("other bytes", u"abc"_s, u"png"_s), first);
        QCOMPARE(readFile(first->toLocalFile()), QByteArray("first"));
        QVERIFY(StoreInspector::copyRefs(store).isEmpty());  // a copy gains references only through an item
        QCOMPARE(store.revision(), 0);
    }

    void copiesAreSyncedTogetherBeforeTheIndex()
    {
        // Copies wait for the next save, which syncs them all before writing the index; a copy deleted
        // meanwhile does not stop it.
        QTemporaryDir dir;
        Store store(dir.path());
        const ShelfItem a = withCopy(store, makeItem(u"a"_s, Date(1), u"/a.png"_s), u"a"_s);
        const ShelfItem b = withCopy(store, makeItem(u"b"_s, Date(2), u"/b.png"_s), u"b"_s);
        const auto gone = store.copyIn("gone", u"gone"_s, u"png"_s);
        QVERIFY(gone);
        // The third copy belongs to no item and still waits for the sync: waiting depends on the
        // file having been written, not on a record naming it.
        QCOMPARE(StoreInspector::unsyncedCopies(store).size(), 3);
        QVERIFY(QFile::remove(gone->toLocalFile()));
        store.upsert(a);
        store.upsert(b);
        store.flush();
        QVERIFY(StoreInspector::unsyncedCopies(store).isEmpty());
        // A clean index shows that the save went through in spite of the missing copy.
        QVERIFY(!StoreInspector::indexDirty(store));
        QCOMPARE(Store(dir.path()).items().size(), 2);
        // An existing copy kept as it is waits for nothing.
        QVERIFY(store.copyIn("other", u"a"_s, u"png"_s));
        QVERIFY(StoreInspector::unsyncedCopies(store).isEmpty());
    }

    void aFailedCopyReportsTheError()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        // The store creates this folder when it opens, so it is replaced by a plain file only
        // afterwards. Any path below it then fails with ENOTDIR, whoever runs the test.
        QDir(store.itemsDir()).removeRecursively();
        writeFile(store.itemsDir(), "not a folder");
        WriteError error;
        QVERIFY(!store.copyIn("bytes", u"abc"_s, u"png"_s, &error));
        QCOMPARE(error.domain, u"POSIX"_s);
        QCOMPARE(error.code, qint64(ENOTDIR));
    }

    void lookups()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        ShelfItem page = makeItem(u"Artifact:x"_s, Date(1), u"/p/page.html"_s);
        page.kind = ShelfItemKind::artifact;
        store.upsert(makeItem(u"abc"_s, Date(1), u"/p/page.html"_s));
        store.upsert(page);
        store.upsert(makeItem(u"abc~claude"_s, Date(2)));
        store.upsert(makeItem(u"hid"_s, Date(2), u"/p/h.png"_s));
        store.hide(u"hid"_s);
        // The ids "abc" and "abc~claude" share the base "abc", so a lookup by content finds both.
        QCOMPARE(store.itemsWithContent(u"abc"_s).size(), 2);
        QVERIFY(store.itemsWithContent(u"none"_s).isEmpty());
        QCOMPARE(store.itemsAtSourcePath(u"/p/page.html"_s).size(), 2);
        // Two items have this source path, and only the one whose kind is artifact may be
        // returned.
        QCOMPARE(store.artifact(u"/p/page.html"_s)->id, u"Artifact:x"_s);
        QVERIFY(!store.artifact(u"/p/h.png"_s));
        QVERIFY(store.itemsAtSourcePath(u"/p/h.png"_s).isEmpty());
        // Hidden items keep their path in a table of their own, apart from the one that visible
        // lookups use.
        QCOMPARE(StoreInspector::hiddenIDsByPath(store).value(u"/p/h.png"_s), Store::IdSet{u"hid"_s});
        QVERIFY(store.itemsWithContent(u"hid"_s).isEmpty());  // hidden records are not in the content table

        const qint64 revision = store.revision();
        store.remove(u"hid"_s);  // only hidden: remove does not reach it
        QCOMPARE(store.revision(), revision);
        QVERIFY(store.hiddenItems().contains(u"hid"_s));
        QCOMPARE(derivedTablesMismatch(store), QString());
    }

    // The key is what stands before the first tilde, so "abc~f~2" gives "abc" and not "abc~f". A
    // leading tilde leaves an empty key, and ids with the Artifact prefix are cut by the same
    // rule.
    void baseID_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << u"abc"_s << u"abc"_s;
        QTest::newRow("suffix") << u"abc~claude"_s << u"abc"_s;
        QTest::newRow("two tildes") << u"abc~f~2"_s << u"abc"_s;
        QTest::newRow("leading tilde") << u"~x"_s << QString();
        QTest::newRow("artifact") << u"Artifact:a~b"_s << u"Artifact:a"_s;
    }

    void baseID()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QCOMPARE(Store::baseID(id), key);
    }

    void onlyTheStoresOwnFilesAreEverDeleted()
    {
        // An index edited by hand names files outside the store; no operation may delete them.
        QTemporaryDir dir;
        const QString user = dir.path() + u"/user"_s;
        const QString root = dir.path() + u"/support"_s;
        const QStringList outside{user + u"/photo.png"_s,       user + u"/old.png"_s,
                                  user + u"/doc.png"_s,         user + u"/kept.png"_s,
                                  root + u"/index-notes.txt"_s, root + u"/items/sub/x.png"_s};
        for (const QString& path : outside)
            writeFile(path, "precious");
        const auto url = [](const QString& path) { return QUrl::fromLocalFile(path); };
        ManualClock clock;
        {
            Store store(root, clock.clock());
            ShelfItem a = makeItem(u"a"_s, Date(1), u"/src/a.png"_s);
            a.fileURL = url(outside[0]);
            a.versions = QList<ItemVersion>{{url(outside[1]), Date(0), {}, {}, {}}};
            ShelfItem b = makeItem(u"b"_s, Date(1));
            // This path starts with the items folder and leaves it through its parent steps,
            // ending at user/doc.png. Comparing the start of the text alone would take it for one
            // of the store's own files.
            b.fileURL = QUrl(u"file://"_s + root + u"/items/../../user/doc.png"_s);
            ShelfItem c = makeItem(u"c"_s, Date(1));
            // This one ends inside the store's root but outside items, and sub/x.png below lies in
            // a subfolder of items. Neither counts as a copy the store may delete.
            c.fileURL = url(root + u"/items/../index-notes.txt"_s);
            c.versions = QList<ItemVersion>{{url(root + u"/items/sub/x.png"_s), Date(0), {}, {}, {}},
                                            {url(outside[3]), Date(0.5), {}, {}, {}}};
            ShelfItem d = makeItem(u"d"_s, Date(1));
            // The items folder itself is named as a file here, which is why the test ends by
            // checking that it is still a folder.
            d.fileURL = url(root + u"/items"_s);
            for (const ShelfItem& item : {a, b, c, d})
                store.upsert(item);
            store.flush();
        }
        // Opening the store again makes the URLs come from the saved index, as they would after an
        // edit by hand.
        Store store(root, clock.clock());
        QCOMPARE(store.items().size(), 4);
        // Each call takes another route to deletion. This one makes item c give up sub/x.png, the
        // earlier of its two versions; the next removes item a together with its photo and old
        // version.
        store.trimVersions(1);
        store.remove(u"a"_s);
        store.deleteItems({u"b"_s});
        store.purge(Date(0.75));
        store.deleteAll({});
        QVERIFY(store.items().isEmpty());
        for (const QString& path : outside)
            QVERIFY2(exists(path), qPrintable(path));
        QVERIFY(QFileInfo(store.itemsDir()).isDir());
    }

    void itemIDsNeverLeaveTheirFolder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ext");
        QTest::newRow("parent steps") << u"../../escape"_s << u"png"_s;
        QTest::newRow("slash") << u"Artifact:a/b"_s << u"png"_s;
        QTest::newRow("absolute") << u"/etc/passwd"_s << u""_s;
        // A copy's name is the id, a dot and the extension. Two empty parts would give ".", and
        // the id "." in the next row would give "..", both of which name folders.
        QTest::newRow("dot with empty extension") << u""_s << u""_s;
        QTest::newRow("dot dot") << u"."_s << u""_s;
        QTest::newRow("nul") << QString(u"a\0b"_s) << u"png"_s;
        QTest::newRow("slash in extension") << u"abc"_s << u"/../../x"_s;
    }

    void itemIDsNeverLeaveTheirFolder()
    {
        QFETCH(QString, id);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const QString root = dir.path() + u"/support"_s;
        Store store(root);
        const auto copy = store.copyIn("bytes", id, ext);
        QVERIFY(copy);
        const QFileInfo file(copy->toLocalFile());
        // Canonical paths are compared because the temporary folder may itself be reached through
        // a symbolic link.
        QCOMPARE(QFileInfo(file.absolutePath()).canonicalFilePath(),
                 QFileInfo(store.itemsDir()).canonicalFilePath());
        QVERIFY(file.isFile());
        const QFileInfo thumb(store.thumbURL(id).toLocalFile());
        QCOMPARE(QFileInfo(thumb.absolutePath()).canonicalFilePath(),
                 QFileInfo(store.thumbsDir()).canonicalFilePath());
        QVERIFY(thumb.fileName() != u"."_s && thumb.fileName() != u".."_s);

        // Deleting the item removes its own thumbnail and nothing outside the thumbnails.
        writeFile(dir.path() + u"/escape.jpg"_s, "user");
        writeFile(root + u"/escape.jpg"_s, "user");
        writeThumb(store, id);
        ShelfItem item = makeItem(id, Date(1));
        item.fileURL = copy;
        store.upsert(item);
        QCOMPARE(store.deleteItems({id}), 1);
        QVERIFY(!exists(thumb.filePath()) && !exists(copy->toLocalFile()));
        QVERIFY(exists(dir.path() + u"/escape.jpg"_s) && exists(root + u"/escape.jpg"_s));
        QVERIFY(QFileInfo(store.itemsDir()).isDir() && QFileInfo(store.thumbsDir()).isDir());
    }

    // The ids are chosen in pairs that an incomplete escaping would merge. If only the slash were
    // escaped, "a/b" would become "a%2Fb" and collide with the id already spelled that way, so the
    // percent sign must be escaped too. Two items sharing a name would overwrite or delete each
    // other's files.
    void safeNamesAreDistinct()
    {
        const QStringList ids{u"a/b"_s, u"a%2Fb"_s, u"a%b"_s, u"a%25b"_s, u".."_s, u"%2E%2E"_s, u"..."_s};
        QSet<QString> names;
        for (const QString& id : ids)
            names.insert(StoreInspector::safeFileName(id));
        QCOMPARE(names.size(), ids.size());
        // Ordinary ids pass through unchanged, including tildes, colons and inner dots, so their
        // files keep readable names.
        QCOMPARE(StoreInspector::safeFileName(u"0123abcdef~claude.png"_s), u"0123abcdef~claude.png"_s);
        QCOMPARE(StoreInspector::safeFileName(u"Artifact:x.y.jpg"_s), u"Artifact:x.y.jpg"_s);
    }
};

VIREKO_TEST(StoreRecordsTest)
#include "StoreRecordsTest.moc"
