// Watched-folder identities: path-derived identifiers, the same file, a moved file, relocation, folder keys.
#include "core/engine/FolderIdentity.h"
#include "core/model/Hex.h"
#include "core/store/Store.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

const QString key = QString(64, u'a');

ShelfItem folderItem(const QString& id, const QString& path, double created,
                     SourceSet sources = {Source::folder})
{
    ShelfItem item;
    item.id = id;
    item.kind = ShelfItemKind::image;
    item.sourcePath = path;
    item.title = path.section(u'/', -1);
    item.sessionID = u"folder:/w"_s;
    item.promptID = u"p"_s;
    item.sourceKinds = sources;
    item.createdAt = Date(created);
    item.seenAt = Date(created + 1);
    return item;
}

}  // namespace

class FolderIdentityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identifiers()
    {
        const QString a = FolderIdentity::itemID(key, u"/w/a.png"_s);
        const QString b = FolderIdentity::itemID(key, u"/w/b.png"_s);
        QCOMPARE(a, key + u"~f"_s + Hex::sha256("/w/a.png").left(16));
        QVERIFY(a != b);
        QCOMPARE(Store::baseID(a), key);
        QCOMPARE(Store::baseID(key + u"~claude~x"_s), key);
        QCOMPARE(Store::baseID(u"Artifact:abc"_s), u"Artifact:abc"_s);
    }

    void sameFileAndMoved()
    {
        const auto a = folderItem(FolderIdentity::itemID(key, u"/w/a.png"_s), u"/w/a.png"_s, 10);
        const auto agent = folderItem(key, u"/w/c.png"_s, 50, {Source::folder, Source::scratchpad});
        const auto older = folderItem(FolderIdentity::itemID(key, u"/w/old.png"_s), u"/w/old.png"_s, 5);
        const auto tieFirst = folderItem(key + u"~f1"_s, u"/w/t1.png"_s, 10);
        const QList<ShelfItem> items{older, a, agent, tieFirst};

        QCOMPARE(FolderIdentity::sameFile(key, u"/w/a.png"_s, items)->id, a.id);
        QCOMPARE(FolderIdentity::sameFile(key, u"/w/c.png"_s, items)->id, agent.id);  // contains folder
        QVERIFY(!FolderIdentity::sameFile(QString(64, u'b'), u"/w/a.png"_s, items));

        auto gone = [](const QString&) { return false; };
        // The newest vanished folder-only item wins; on equal times the earlier one in the list.
        QCOMPARE(FolderIdentity::moved(key, u"/w/new.png"_s, items, gone)->id, a.id);
        auto onlyOldGone = [](const QString& p) { return p != u"/w/old.png"_s; };
        QCOMPARE(FolderIdentity::moved(key, u"/w/new.png"_s, items, onlyOldGone)->id, older.id);
        auto allThere = [](const QString&) { return true; };
        QVERIFY(!FolderIdentity::moved(key, u"/w/new.png"_s, items, allThere));
        // An item recorded at the new path itself is not a move.
        QVERIFY(!FolderIdentity::moved(key, u"/w/a.png"_s, {a}, gone));
    }

    void relocation()
    {
        const auto item = folderItem(u"id"_s, u"/w/sub/a.png"_s, 10);
        const auto renamed =
            FolderIdentity::relocated(item, u"/w/sub/b.png"_s, item.sessionID, Date(99), Date(99));
        QCOMPARE(renamed.sourcePath, u"/w/sub/b.png"_s);
        QCOMPARE(renamed.title, u"b.png"_s);
        QCOMPARE(renamed.createdAt, item.createdAt);
        QCOMPARE(renamed.seenAt, item.seenAt);
        QCOMPARE(renamed.promptID, item.promptID);

        const auto moved =
            FolderIdentity::relocated(item, u"/w/other/a.png"_s, item.sessionID, Date(99), std::nullopt);
        QCOMPARE(moved.createdAt, Date(99));
        QVERIFY(!moved.seenAt);
        QVERIFY(!moved.promptID);
        QCOMPARE(moved.id, item.id);

        const auto otherRoot =
            FolderIdentity::relocated(item, u"/w/sub/c.png"_s, u"folder:/v"_s, Date(5), Date(5));
        QCOMPARE(otherRoot.sessionID, u"folder:/v"_s);
        QCOMPARE(otherRoot.createdAt, Date(5));
    }

    void folderKeys()
    {
        auto item = folderItem(u"id"_s, u"/a/b/c.png"_s, 1);
        item.sessionID = u"folder:/a"_s;
        QCOMPARE(FolderIdentity::folderKey(item), u"folder:/a|/a/b"_s);
        item.sourcePath.reset();
        QCOMPARE(FolderIdentity::folderKey(item), u"folder:/a|"_s);
        item.sourceKinds = {Source::scratchpad};
        QVERIFY(!FolderIdentity::folderKey(item));
    }
};

VIREKO_TEST(FolderIdentityTest)
#include "FolderIdentityTest.moc"
