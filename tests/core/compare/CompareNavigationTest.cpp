// The compare viewer's rules: stepping, strip and divider positions, mode cycling, following new versions.
#include "core/compare/CompareNavigation.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(vireko::CompareMode)

namespace {

QList<QUrl> files(std::initializer_list<const char*> names)
{
    QList<QUrl> urls;
    for (const char* name : names)
        urls.append(QUrl::fromLocalFile(u"/tmp/v/"_s + QString::fromUtf8(name)));
    return urls;
}

ShelfItem item(const QString& id, ShelfItemKind kind, std::optional<QString> path, const QString& session,
               double created)
{
    ShelfItem i;
    i.id = id;
    i.kind = kind;
    i.sourcePath = std::move(path);
    i.sessionID = session;
    i.createdAt = Date(created);
    return i;
}

}  // namespace

class CompareNavigationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void step_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("before the first") << 0 << -1 << 4 << 0;
        QTest::newRow("after the last") << 3 << 1 << 4 << 3;
        QTest::newRow("forward") << 1 << 1 << 4 << 2;
        QTest::newRow("back") << 2 << -1 << 4 << 1;
        QTest::newRow("no versions") << 2 << 1 << 0 << 0;
        QTest::newRow("sum clamped, not the start") << 5 << -2 << 3 << 2;
        QTest::newRow("far back") << 3 << -100 << 4 << 0;
        QTest::newRow("no wrap") << 3 << 5 << 4 << 3;
        QTest::newRow("extreme delta") << 2 << std::numeric_limits<int>::max() << 4 << 3;
    }
    void step()
    {
        QFETCH(int, index);
        QFETCH(int, delta);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(CompareNavigation::step(index, delta, count), expected);
    }

    void version_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("right edge") << 200.0 << 200.0 << 4 << 3;
        QTest::newRow("left of the strip") << -10.0 << 200.0 << 4 << 0;
        QTest::newRow("right of the strip") << 1e300 << 200.0 << 4 << 3;
        QTest::newRow("just left of the middle") << 98.0 << 200.0 << 2 << 0;
        QTest::newRow("middle") << 100.0 << 200.0 << 2 << 1;
        QTest::newRow("second slot") << 60.0 << 200.0 << 4 << 1;
        QTest::newRow("no width") << 50.0 << 0.0 << 4 << 0;
        QTest::newRow("no versions") << 50.0 << 200.0 << 0 << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 200.0 << 4 << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 200.0 << 4 << 0;
    }
    void version()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(CompareNavigation::version(x, width, count), expected);
    }

    void wipe_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("expected");
        QTest::newRow("left of the canvas") << -3.0 << 400.0 << 0.0;
        QTest::newRow("right of the canvas") << 600.0 << 400.0 << 1.0;
        QTest::newRow("inside") << 100.0 << 400.0 << 0.25;
        QTest::newRow("no width") << 100.0 << 0.0 << 0.5;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 400.0 << 0.5;
    }
    void wipe()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(double, expected);
        QCOMPARE(CompareNavigation::wipe(x, width), expected);
    }

    void modes()
    {
        QCOMPARE(compareModeFromRaw(0), CompareMode::step);
        QCOMPARE(compareModeFromRaw(1), CompareMode::wipe);
        QCOMPARE(compareModeFromRaw(2), CompareMode::difference);
        QVERIFY(!compareModeFromRaw(3));
        QVERIFY(!compareModeFromRaw(-1));
        QCOMPARE(title(CompareMode::step), u"Step"_s);
        QCOMPARE(title(CompareMode::wipe), u"Swipe"_s);
        QCOMPARE(title(CompareMode::difference), u"Difference"_s);
    }

    void cycle_data()
    {
        QTest::addColumn<CompareMode>("mode");
        QTest::addColumn<int>("by");
        QTest::addColumn<CompareMode>("expected");
        QTest::newRow("step back") << CompareMode::step << -1 << CompareMode::difference;
        QTest::newRow("step on") << CompareMode::step << 1 << CompareMode::wipe;
        QTest::newRow("difference on") << CompareMode::difference << 1 << CompareMode::step;
        QTest::newRow("wipe by 3") << CompareMode::wipe << 3 << CompareMode::wipe;
        QTest::newRow("wipe by -3") << CompareMode::wipe << -3 << CompareMode::wipe;
        QTest::newRow("wipe by -5") << CompareMode::wipe << -5 << CompareMode::difference;
        QTest::newRow("extreme") << CompareMode::difference << std::numeric_limits<int>::max()
                                 << CompareMode::step;
        QTest::newRow("extreme back")
            << CompareMode::step << std::numeric_limits<int>::min() << CompareMode::wipe;
    }
    void cycle()
    {
        QFETCH(CompareMode, mode);
        QFETCH(int, by);
        QFETCH(CompareMode, expected);
        QCOMPARE(CompareNavigation::cycle(mode, by), expected);
    }

    void follow_data()
    {
        QTest::addColumn<std::optional<QUrl>>("shown");
        QTest::addColumn<bool>("wasNewest");
        QTest::addColumn<QList<QUrl>>("versions");
        QTest::addColumn<int>("expected");
        const QList<QUrl> four = files({"a.png", "b.png", "c.png", "d.png"});
        QTest::newRow("newest shown, one arrived") << std::optional(files({"c.png"})[0]) << true << four << 3;
        QTest::newRow("second shown, one arrived")
            << std::optional(files({"b.png"})[0]) << false << four << 1;
        QTest::newRow("shown file moved")
            << std::optional(files({"b.png"})[0]) << false << files({"x.png", "a.png", "b.png"}) << 2;
        QTest::newRow("shown file gone") << std::optional(files({"z.png"})[0]) << false << four << 0;
        QTest::newRow("nothing shown") << std::optional<QUrl>() << false << four << 0;
        QTest::newRow("empty list") << std::optional(files({"a.png"})[0]) << true << QList<QUrl>{} << 0;
    }
    void follow()
    {
        QFETCH(std::optional<QUrl>, shown);
        QFETCH(bool, wasNewest);
        QFETCH(QList<QUrl>, versions);
        QFETCH(int, expected);
        QCOMPARE(CompareNavigation::follow(shown, wasNewest, versions), expected);
    }

    void target()
    {
        const QString path = u"/work/p/chart.png"_s;
        // The id match comes first, even for an item that is no longer an image of that file.
        const QList<ShelfItem> sameId{
            item(u"new"_s, ShelfItemKind::image, path, u"s1"_s, 50),
            item(u"old"_s, ShelfItemKind::pdf, u"/elsewhere.pdf"_s, u"s2"_s, 10),
        };
        QCOMPARE(CompareNavigation::target(u"old"_s, path, u"s1"_s, sameId)->id, u"old"_s);

        // Replaced by newer items for the same file in the same session: the latest wins, the first on a tie.
        const QList<ShelfItem> replaced{
            item(u"other session"_s, ShelfItemKind::image, path, u"s2"_s, 90),
            item(u"not an image"_s, ShelfItemKind::file, path, u"s1"_s, 80),
            item(u"other path"_s, ShelfItemKind::image, u"/work/p/other.png"_s, u"s1"_s, 70),
            item(u"no path"_s, ShelfItemKind::image, std::nullopt, u"s1"_s, 60),
            item(u"early"_s, ShelfItemKind::image, path, u"s1"_s, 20),
            item(u"late"_s, ShelfItemKind::image, path, u"s1"_s, 40),
            item(u"late too"_s, ShelfItemKind::image, path, u"s1"_s, 40),
        };
        QCOMPARE(CompareNavigation::target(u"gone"_s, path, u"s1"_s, replaced)->id, u"late"_s);

        // Without a source path only the id can find it.
        QVERIFY(!CompareNavigation::target(u"gone"_s, std::nullopt, u"s1"_s, replaced));
        QVERIFY(!CompareNavigation::target(u"gone"_s, u"/work/p/none.png"_s, u"s1"_s, replaced));
        QVERIFY(!CompareNavigation::target(u"gone"_s, path, u"s1"_s, {}));
    }

    void effective()
    {
        for (CompareMode mode : allCompareModes) {
            QCOMPARE(CompareNavigation::effective(mode, 0), CompareMode::step);
            QCOMPARE(CompareNavigation::effective(mode, -1), CompareMode::step);
            QCOMPARE(CompareNavigation::effective(mode, 1), mode);
        }
    }
};

VIREKO_TEST(CompareNavigationTest)
#include "CompareNavigationTest.moc"
