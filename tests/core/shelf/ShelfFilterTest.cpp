// The shelf filter: kind categories, filtering by project, kind and newness, project list, counts and chip.
#include "core/shelf/ShelfFilter.h"
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

ShelfItem kindItem(const QString& id, const QString& sessionID, ShelfItemKind kind, bool seen = false)
{
    ShelfItem made = item(id, sessionID, 1);
    made.kind = kind;
    if (seen) made.seenAt = Date(2);
    return made;
}

// Agent sessions in /x/app and /y/app, watched folders /x/docs and /y/docs, an item of a missing session
// and one of the unsorted group.
Snapshot projectSnapshot()
{
    Snapshot snapshot;
    snapshot.sessions = {session(u"s1"_s, u"/x/app"_s, 0), session(u"s2"_s, u"/y/app"_s, 0),
                         watchedFolder(u"/x/docs"_s), watchedFolder(u"/y/docs"_s),
                         session(u"s1"_s, u"/z/shadow"_s, 0)};
    snapshot.items = {
        kindItem(u"a1"_s, u"s1"_s, ShelfItemKind::image),
        kindItem(u"a2"_s, u"s2"_s, ShelfItemKind::pdf, true),
        kindItem(u"d1"_s, Session::folderID(u"/x/docs"_s), ShelfItemKind::document),
        kindItem(u"d2"_s, Session::folderID(u"/y/docs"_s), ShelfItemKind::video, true),
        kindItem(u"m1"_s, u"missing"_s, ShelfItemKind::file),
        kindItem(u"u1"_s, Session::unsortedID(), ShelfItemKind::audio),
    };
    snapshot.hidden = {kindItem(u"h1"_s, u"s1"_s, ShelfItemKind::image)};
    return snapshot;
}

}  // namespace

class ShelfFilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void categories()
    {
        QCOMPARE(kindFilter(ShelfItemKind::image), KindFilter::images);
        QCOMPARE(kindFilter(ShelfItemKind::html), KindFilter::pages);
        QCOMPARE(kindFilter(ShelfItemKind::pdf), KindFilter::documents);
        QCOMPARE(kindFilter(ShelfItemKind::document), KindFilter::documents);
        QCOMPARE(kindFilter(ShelfItemKind::artifact), KindFilter::artifacts);
        QCOMPARE(kindFilter(ShelfItemKind::video), KindFilter::video);
        QCOMPARE(kindFilter(ShelfItemKind::audio), KindFilter::audio);
        QCOMPARE(kindFilter(ShelfItemKind::file), KindFilter::other);
        QStringList titles;
        for (KindFilter filter : allKindFilters) {
            QCOMPARE(kindFilterFromRaw(rawValue(filter)), filter);
            titles.append(title(filter));
        }
        QCOMPARE(titles, (QStringList{u"Images"_s, u"Pages"_s, u"Documents"_s, u"Artifacts"_s, u"Video"_s,
                                      u"Audio"_s, u"Other"_s}));
        QVERIFY(!kindFilterFromRaw(u"Images"_s));
    }

    void filter_data()
    {
        QTest::addColumn<ShelfFilter>("filter");
        QTest::addColumn<QStringList>("stillNew");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("project of two agent sessions")
            << ShelfFilter{u"app"_s, {}, false} << none << QStringList{u"a1"_s, u"a2"_s};
        QTest::newRow("labelled watched folder")
            << ShelfFilter{u"x › docs"_s, {}, false} << none << QStringList{u"d1"_s};
        QTest::newRow("folder name alone matches no folder")
            << ShelfFilter{u"docs"_s, {}, false} << none << QStringList{};
        QTest::newRow("missing session")
            << ShelfFilter{u"Session"_s, {}, false} << none << QStringList{u"m1"_s};
        QTest::newRow("unsorted") << ShelfFilter{u"Unsorted"_s, {}, false} << none << QStringList{u"u1"_s};
        QTest::newRow("kinds") << ShelfFilter{{}, {KindFilter::documents, KindFilter::other}, false} << none
                               << QStringList{u"a2"_s, u"d1"_s, u"m1"_s};
        QTest::newRow("only new") << ShelfFilter{{}, {}, true} << none
                                  << QStringList{u"a1"_s, u"d1"_s, u"m1"_s, u"u1"_s};
        QTest::newRow("only new, seen but still new")
            << ShelfFilter{{}, {}, true} << QStringList{u"a2"_s}
            << QStringList{u"a1"_s, u"a2"_s, u"d1"_s, u"m1"_s, u"u1"_s};
        QTest::newRow("every test") << ShelfFilter{u"app"_s, {KindFilter::documents}, true}
                                    << QStringList{u"a2"_s} << QStringList{u"a2"_s};
    }
    void filter()
    {
        QFETCH(ShelfFilter, filter);
        QFETCH(QStringList, stillNew);
        QFETCH(QStringList, expected);
        const Snapshot snapshot = projectSnapshot();
        const Snapshot filtered = filter.apply(snapshot, IdSet(stillNew.begin(), stillNew.end()));
        QCOMPARE(idsOf(filtered.items), expected);
        QCOMPARE(filtered.sessions, snapshot.sessions);  // not the labelled ones
        QCOMPARE(idsOf(filtered.hidden), QStringList{u"h1"_s});
    }

    void emptyFilterKeepsSnapshot()
    {
        const Snapshot snapshot = projectSnapshot();
        const Snapshot same = ShelfFilter{}.apply(snapshot, {});
        QVERIFY(same.items.isSharedWith(snapshot.items));
        const ShelfFilter projectOnly{u"app"_s, {}, false};
        QCOMPARE(projectOnly.activeCount(), 0);
        QVERIFY(!projectOnly.isFiltering());
        QVERIFY(!projectOnly.chipLabel());
    }

    void projects()
    {
        QVERIFY(ShelfFilter::projects(Snapshot::empty()).isEmpty());
        using Count = ShelfFilter::ProjectCount;
        QCOMPARE(ShelfFilter::projects(projectSnapshot()), (QList<Count>{{u"app"_s, 2},
                                                                         {u"Session"_s, 1},
                                                                         {u"Unsorted"_s, 1},
                                                                         {u"x › docs"_s, 1},
                                                                         {u"y › docs"_s, 1}}));
        Snapshot counted;
        counted.sessions = {session(u"w"_s, u"/p/web"_s, 0), session(u"a"_s, u"/p/api"_s, 0),
                            session(u"d"_s, u"/p/docs"_s, 0)};
        for (int i = 0; i < 3; ++i) {
            counted.items.append(item(u"w%1"_s.arg(i), u"w"_s, 1));
            counted.items.append(item(u"a%1"_s.arg(i), u"a"_s, 1));
        }
        for (int i = 0; i < 5; ++i)
            counted.items.append(item(u"d%1"_s.arg(i), u"d"_s, 1));
        QCOMPARE(ShelfFilter::projects(counted),
                 (QList<Count>{{u"docs"_s, 5}, {u"api"_s, 3}, {u"web"_s, 3}}));
    }

    void projectNamesInCodePointOrder()
    {
        Snapshot snapshot;
        snapshot.sessions = {session(u"1"_s, u"/p/alpha"_s, 0), session(u"2"_s, u"/p/Zeta"_s, 0),
                             session(u"3"_s, u"/p/\U0001F600"_s, 0), session(u"4"_s, u"/p/\uFF21"_s, 0)};
        for (const QString& id : {u"1"_s, u"2"_s, u"3"_s, u"4"_s})
            snapshot.items.append(item(id, id, 1));
        QStringList names;
        for (const auto& project : ShelfFilter::projects(snapshot))
            names.append(project.name);
        QCOMPARE(names, (QStringList{u"Zeta"_s, u"alpha"_s, u"\uFF21"_s, u"\U0001F600"_s}));
    }

    void kindCounts()
    {
        const Snapshot snapshot = projectSnapshot();
        const ShelfFilter images{{}, {KindFilter::images}, false};
        const std::map<KindFilter, int> all{{KindFilter::images, 1},
                                            {KindFilter::documents, 2},
                                            {KindFilter::video, 1},
                                            {KindFilter::other, 1},
                                            {KindFilter::audio, 1}};
        QVERIFY(images.kindCounts(snapshot, {}) == all);
        const ShelfFilter appImages{u"app"_s, {KindFilter::images}, false};
        QVERIFY((appImages.kindCounts(snapshot, {}) ==
                 std::map<KindFilter, int>{{KindFilter::images, 1}, {KindFilter::documents, 1}}));
        const ShelfFilter newAudio{{}, {KindFilter::audio}, true};
        QVERIFY(
            (newAudio.kindCounts(snapshot, {u"d2"_s}) == std::map<KindFilter, int>{{KindFilter::images, 1},
                                                                                   {KindFilter::documents, 1},
                                                                                   {KindFilter::video, 1},
                                                                                   {KindFilter::other, 1},
                                                                                   {KindFilter::audio, 1}}));
    }

    void validated()
    {
        const Snapshot snapshot = projectSnapshot();
        const ShelfFilter app{u"app"_s, {KindFilter::audio}, true};
        QCOMPARE(app.validated(snapshot), app);
        Snapshot without = snapshot;
        without.items.removeIf([](const ShelfItem& i) { return i.sessionID.startsWith(u's'); });
        QCOMPARE(app.validated(without), (ShelfFilter{std::nullopt, {KindFilter::audio}, true}));
        QCOMPARE(app.validated(Snapshot::empty()), (ShelfFilter{std::nullopt, {KindFilter::audio}, true}));
        const ShelfFilter all{std::nullopt, {KindFilter::video}, false};
        QCOMPARE(all.validated(Snapshot::empty()), all);
    }

    void chipLabel_data()
    {
        QTest::addColumn<ShelfFilter>("filter");
        QTest::addColumn<QString>("expected");  // "-" for no chip
        QTest::newRow("none") << ShelfFilter{} << u"-"_s;
        QTest::newRow("one kind") << ShelfFilter{{}, {KindFilter::images}, false} << u"Images"_s;
        QTest::newRow("only new") << ShelfFilter{{}, {}, true} << u"Only New"_s;
        QTest::newRow("two kinds") << ShelfFilter{{}, {KindFilter::images, KindFilter::pages}, false}
                                   << u"2 filters"_s;
        QTest::newRow("kind and new") << ShelfFilter{u"app"_s, {KindFilter::images}, true} << u"2 filters"_s;
        QTest::newRow("everything")
            << ShelfFilter{{}, std::set<KindFilter>(allKindFilters.begin(), allKindFilters.end()), true}
            << u"8 filters"_s;
    }
    void chipLabel()
    {
        QFETCH(ShelfFilter, filter);
        QFETCH(QString, expected);
        QCOMPARE(filter.chipLabel().value_or(u"-"_s), expected);
        QCOMPARE(filter.isFiltering(), expected != u"-"_s);
    }
};

VIREKO_TEST(ShelfFilterTest)
#include "ShelfFilterTest.moc"
