// The shelf's snapshot: the cache, the limit, the filled-in prompts and the orders with their ties.
#include "core/store/Store.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <compare>
#include <random>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

QStringList ids(const QList<ShelfItem>& items)
{
    QStringList list;
    for (const ShelfItem& item : items)
        list.append(item.id);
    return list;
}

QStringList ids(const QList<Prompt>& prompts)
{
    QStringList list;
    for (const Prompt& prompt : prompts)
        list.append(prompt.id);
    return list;
}

QStringList ids(const QList<Session>& sessions)
{
    QStringList list;
    for (const Session& session : sessions)
        list.append(session.id);
    return list;
}

ItemVersion version(Date createdAt, std::optional<QString> promptID = std::nullopt)
{
    return ItemVersion{QUrl::fromLocalFile(u"/v/%1"_s.arg(createdAt.seconds)), createdAt, promptID, {}, {}};
}

}  // namespace

class StoreSnapshotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theCacheIsKeyedByRevisionAndLimit()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        store.upsert(makeItem(u"a"_s, Date(1)));
        QCOMPARE(store.snapshot(3).items.size(), 1);
        QCOMPARE(store.snapshot(3).items.size(), 1);
        QCOMPARE(StoreInspector::snapshotBuilds(store), 1);
        store.snapshot(2);
        QCOMPARE(StoreInspector::snapshotBuilds(store), 2);
        store.snapshot(3);
        QCOMPARE(StoreInspector::snapshotBuilds(store), 3);
        store.setTitleChecked(u"s1"_s, Date(1));  // no new revision: the cache stays
        store.snapshot(3);
        QCOMPARE(StoreInspector::snapshotBuilds(store), 3);
        store.upsert(makeItem(u"b"_s, Date(2)));
        QCOMPARE(ids(store.snapshot(3).items), (QStringList{u"b"_s, u"a"_s}));
        QCOMPARE(StoreInspector::snapshotBuilds(store), 4);
    }

    void missingPromptsAreFilledInOnlyInTheSnapshot()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        const Date ten(36000), tenFive(36300);
        store.upsert(Prompt{u"p10"_s, u"s1"_s, ten, u"first"_s});
        store.upsert(Prompt{u"p1005"_s, u"s1"_s, tenFive, u"second"_s});
        store.upsert(Prompt{u"other"_s, u"s2"_s, Date(0), u"elsewhere"_s});
        ShelfItem between = makeItem(u"between"_s, ten + 180);
        between.versions =
            QList<ItemVersion>{version(tenFive + 60), version(ten - 60), version(ten + 1, u"kept"_s)};
        store.upsert(between);
        store.upsert(makeItem(u"exact"_s, tenFive));
        store.upsert(makeItem(u"early"_s, ten - 60));
        ShelfItem own = makeItem(u"own"_s, ten + 1);
        own.promptID = u"unknown"_s;
        store.upsert(own);
        store.upsert(makeItem(u"lonely"_s, ten + 1, std::nullopt, u"no-prompts"_s));

        const Snapshot snapshot = store.snapshot(10);
        QHash<QString, ShelfItem> byID;
        for (const ShelfItem& item : snapshot.items)
            byID.insert(item.id, item);
        QCOMPARE(byID[u"between"_s].promptID, std::optional(u"p10"_s));
        QCOMPARE(byID[u"exact"_s].promptID, std::optional(u"p1005"_s));
        QCOMPARE(byID[u"early"_s].promptID, std::nullopt);
        QCOMPARE(byID[u"own"_s].promptID, std::optional(u"unknown"_s));
        QCOMPARE(byID[u"lonely"_s].promptID, std::nullopt);
        const auto versions = *byID[u"between"_s].versions;
        QCOMPARE(versions[0].promptID, std::optional(u"p1005"_s));
        QCOMPARE(versions[1].promptID, std::nullopt);
        QCOMPARE(versions[2].promptID, std::optional(u"kept"_s));
        // Only stored prompts that something refers to, oldest first.
        QCOMPARE(ids(snapshot.prompts), (QStringList{u"p10"_s, u"p1005"_s}));

        // The store itself is unchanged.
        QCOMPARE(store.items().value(u"between"_s), between);
        QCOMPARE(store.items().value(u"exact"_s).promptID, std::nullopt);
    }

    void theLimitCutsItemsAndTheirPromptsOnly()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        store.upsert(Prompt{u"p-new"_s, u"s1"_s, Date(50), u"a"_s});
        store.upsert(Prompt{u"p-old"_s, u"s1"_s, Date(1), u"b"_s});
        store.upsert(Prompt{u"p-version"_s, u"s2"_s, Date(2), u"c"_s});
        ShelfItem newest = makeItem(u"newest"_s, Date(100));
        newest.versions = QList<ItemVersion>{version(Date(3), u"p-version"_s)};
        store.upsert(newest);
        store.upsert(makeItem(u"middle"_s, Date(60)));
        ShelfItem oldest = makeItem(u"oldest"_s, Date(10));
        oldest.promptID = u"p-old"_s;
        store.upsert(oldest);
        store.upsert(Session(u"s1"_s, {}, {}, {}, Date(1), Date(100)));
        store.upsert(Session(u"empty"_s, {}, {}, {}, Date(1), Date(200)));
        store.upsert(makeItem(u"h1"_s, Date(1)));
        store.upsert(makeItem(u"h2"_s, Date(1)));
        clock.now = Date(5);
        store.hide(u"h1"_s);
        clock.now = Date(6);
        store.hide(u"h2"_s);
        store.hide(u"never-stored"_s);

        const Snapshot two = store.snapshot(2);
        QCOMPARE(ids(two.items), (QStringList{u"newest"_s, u"middle"_s}));
        QCOMPARE(ids(two.prompts), (QStringList{u"p-version"_s, u"p-new"_s}));
        QCOMPARE(ids(two.sessions), (QStringList{u"empty"_s, u"s1"_s}));
        QCOMPARE(ids(two.hidden), (QStringList{u"h2"_s, u"h1"_s}));

        const Snapshot none = store.snapshot(0);
        QVERIFY(none.items.isEmpty() && none.prompts.isEmpty());
        QCOMPARE(none.sessions.size(), 2);
        QCOMPARE(none.hidden.size(), 2);
    }

    void equalTimesAreOrderedByID()
    {
        // The order must not depend on the order the records went in.
        for (bool reversed : {false, true}) {
            QTemporaryDir dir;
            ManualClock clock;
            Store store(dir.path(), clock.clock());
            QStringList names{u"c"_s, u"a"_s, u"d"_s, u"b"_s};
            if (reversed) std::reverse(names.begin(), names.end());
            for (const QString& name : names) {
                store.upsert(makeItem(name, Date(7)));
                store.upsert(makeItem(u"h-"_s + name, Date(1)));
                store.hide(u"h-"_s + name);
                store.upsert(Session(u"s-"_s + name, {}, {}, {}, Date(1), Date(9)));
                store.upsert(Prompt{u"p-"_s + name, u"s1"_s, Date(3), name});
            }
            store.upsert(makeItem(u"z-newer"_s, Date(8)));
            const Snapshot snapshot = store.snapshot(100);
            QCOMPARE(ids(snapshot.items), (QStringList{u"z-newer"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
            QCOMPARE(ids(snapshot.hidden), (QStringList{u"h-a"_s, u"h-b"_s, u"h-c"_s, u"h-d"_s}));
            QCOMPARE(ids(snapshot.sessions), (QStringList{u"s-a"_s, u"s-b"_s, u"s-c"_s, u"s-d"_s}));
            // Among prompts of equal time the last in id order is the one given to items.
            QCOMPARE(snapshot.items[0].promptID, std::optional(u"p-d"_s));
            QCOMPARE(ids(snapshot.prompts), QStringList{u"p-d"_s});
        }
    }

    // A store far larger than the limit, with many equal times, prompts in several sessions, versions, a
    // time that is not a number: the snapshot is the one a full sort of every item and a search of every
    // prompt from the newest gives, at every limit.
    void theNewestAreChosenAsAFullSortWould_data()
    {
        QTest::addColumn<qint64>("limit");
        for (qint64 limit : {0, 1, 37, 399, 400, 5000})
            QTest::addRow("limit %lld", (long long)limit) << limit;
    }
    void theNewestAreChosenAsAFullSortWould()
    {
        QFETCH(qint64, limit);
        QTemporaryDir dir;
        Store store(dir.path());
        std::mt19937 random(7);
        const auto time = [&] { return Date(double(random() % 60)); };
        const QStringList sessions{u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s};
        QList<Prompt> prompts;
        for (int i = 0; i < 120; ++i) {
            Prompt prompt{u"p%1"_s.arg(i), sessions[int(random() % 3)], time(), u"text"_s};
            if (i == 5) prompt.at = Date(std::nan(""));
            prompts.append(prompt);
            store.upsert(prompt);
        }
        for (int i = 0; i < 400; ++i) {
            ShelfItem item = makeItem(u"i%1"_s.arg(i, 3, 10, QChar(u'0')), time(), std::nullopt,
                                      sessions[int(random() % 4)]);
            if (i == 9) item.createdAt = Date(std::nan(""));
            if (i % 7 == 0) item.promptID = u"p%1"_s.arg(random() % 200);
            if (i % 5 == 0) item.versions = QList<ItemVersion>{version(time()), version(time(), u"p3"_s)};
            store.upsert(item);
        }
        // Some items move in time and some go: the order kept beside the table follows each.
        for (int i = 0; i < 400; i += 11) {
            ShelfItem moved = store.items().value(u"i%1"_s.arg(i, 3, 10, QChar(u'0')));
            moved.createdAt = time();
            store.upsert(moved);
        }
        for (int i = 3; i < 400; i += 13)
            store.remove(u"i%1"_s.arg(i, 3, 10, QChar(u'0')));

        // The reference: every item sorted, the first `limit` kept, each prompt found by a scan.
        QList<ShelfItem> expected = store.items().values();
        std::sort(expected.begin(), expected.end(), [](const ShelfItem& a, const ShelfItem& b) {
            const auto order = std::strong_order(a.createdAt.seconds, b.createdAt.seconds);
            return order != 0 ? order > 0 : a.id < b.id;
        });
        expected = expected.first(std::min<qsizetype>(expected.size(), limit));
        const auto promptAt = [&](const QString& session, Date at) -> std::optional<QString> {
            std::optional<Prompt> best;
            for (const Prompt& prompt : std::as_const(prompts)) {
                if (prompt.sessionID != session || !(prompt.at <= at)) continue;
                if (!best || prompt.at > best->at || (prompt.at == best->at && prompt.id > best->id))
                    best = prompt;
            }
            return best ? std::optional(best->id) : std::nullopt;
        };
        QSet<QString> referenced;
        for (ShelfItem& item : expected) {
            if (!item.promptID) item.promptID = promptAt(item.sessionID, item.createdAt);
            if (item.versions)
                for (ItemVersion& v : *item.versions)
                    if (!v.promptID) v.promptID = promptAt(item.sessionID, v.createdAt);
            if (item.promptID) referenced.insert(*item.promptID);
            if (item.versions)
                for (const ItemVersion& v : *item.versions)
                    if (v.promptID) referenced.insert(*v.promptID);
        }

        const Snapshot snapshot = store.snapshot(limit);
        QCOMPARE(ids(snapshot.items), ids(expected));
        // (An item whose time is not a number equals nothing, not even itself: its prompts are compared.)
        const auto promptsOf = [](const ShelfItem& item) {
            QStringList found{item.promptID.value_or(u"-"_s)};
            for (const ItemVersion& v : item.versions.value_or(QList<ItemVersion>{}))
                found.append(v.promptID.value_or(u"-"_s));
            return found;
        };
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(promptsOf(snapshot.items[i]), promptsOf(expected[i]));
        // The referenced prompts that are stored, oldest first.
        QList<Prompt> expectedPrompts;
        for (const Prompt& prompt : store.prompts())
            if (referenced.contains(prompt.id)) expectedPrompts.append(prompt);
        std::sort(expectedPrompts.begin(), expectedPrompts.end(), [](const Prompt& a, const Prompt& b) {
            const auto order = std::strong_order(a.at.seconds, b.at.seconds);
            return order != 0 ? order < 0 : a.id < b.id;
        });
        QCOMPARE(ids(snapshot.prompts), ids(expectedPrompts));
    }

    void anEmptyStoreGivesAnEmptySnapshot()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        const Snapshot snapshot = store.snapshot(5000);
        QVERIFY(snapshot.items.isEmpty() && snapshot.sessions.isEmpty() && snapshot.prompts.isEmpty() &&
                snapshot.hidden.isEmpty());
    }
};

VIREKO_TEST(StoreSnapshotTest)
#include "StoreSnapshotTest.moc"
