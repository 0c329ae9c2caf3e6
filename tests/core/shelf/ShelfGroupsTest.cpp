// Sections and turns built from a snapshot: their order, placeholders, turn identifiers and arrival order.
#include "core/shelf/ShelfGroups.h"
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

const QString unitSeparator = QString(QChar(0x1F));

// "turn id: item ids" per turn, one line per section headed by the section id.
QStringList outline(const QList<SessionGroup>& groups)
{
    QStringList lines;
    for (const SessionGroup& group : groups) {
        QStringList turns;
        for (const Turn& turn : group.turns) {
            QString id = turn.id;
            id.replace(unitSeparator, u"|"_s);
            turns.append(id + u": "_s + idsOf(turn.items).join(u' '));
        }
        lines.append(group.id() + u" = "_s + turns.join(u" / "_s));
    }
    return lines;
}

}  // namespace

class ShelfGroupsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void turnID_data()
    {
        QTest::addColumn<ShelfItem>("item");
        QTest::addColumn<QString>("expected");
        const QString root = u"/w/shots"_s;
        const QString folder = Session::folderID(root);
        const QString earlier = u"earlier:"_s + folder;

        ShelfItem prompted = folderItem(u"a"_s, root, u"/w/shots/2024/a.png"_s, 1);
        prompted.promptID = u"prompt-7"_s;
        QTest::newRow("prompt wins") << prompted << u"prompt-7"_s;
        QTest::newRow("agent session") << item(u"a"_s, u"s1"_s, 1) << u"earlier:s1"_s;
        ShelfItem pathless = folderItem(u"a"_s, root, {}, 1);
        pathless.sourcePath.reset();
        QTest::newRow("no source path") << pathless << earlier;
        QTest::newRow("folder itself") << folderItem(u"a"_s, root, u"/w/shots/b.png"_s, 1) << earlier;
        QTest::newRow("nested subfolder") << folderItem(u"a"_s, root, u"/w/shots/2024/may/a.png"_s, 1)
                                          << earlier + unitSeparator + u"2024/may"_s;
        QTest::newRow("sibling with longer name")
            << folderItem(u"a"_s, root, u"/w/shots2/c.png"_s, 1) << earlier;
        QTest::newRow("doubled slash")
            << folderItem(u"a"_s, root, u"/w/shots/sub//c.png"_s, 1) << earlier + unitSeparator + u"sub"_s;
        // A combining mark on the slash makes another character, so the folder is not inside the root.
        QTest::newRow("combining mark after root")
            << folderItem(u"a"_s, root, u"/w/shots/\u0301x/c.png"_s, 1) << earlier;
        ShelfItem agentPath = item(u"a"_s, u"s1"_s, 1);
        agentPath.sourcePath = u"/w/shots/sub/c.png"_s;
        QTest::newRow("agent session with a path") << agentPath << u"earlier:s1"_s;
    }
    void turnID()
    {
        QFETCH(ShelfItem, item);
        QFETCH(QString, expected);
        QCOMPARE(Turn::idFor(item), expected);
    }

    void turnProperties_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("folderFiles");
        QTest::addColumn<QString>("subfolder");  // "-" for none
        QTest::newRow("prompt") << u"p1"_s << false << false << u"-"_s;
        QTest::newRow("prompt named like a folder") << u"folder:/x"_s << false << false << u"-"_s;
        QTest::newRow("agent earlier") << u"earlier:s1"_s << true << false << u"-"_s;
        QTest::newRow("folder itself") << u"earlier:folder:/w"_s << true << true << u"-"_s;
        QTest::newRow("subfolder") << u"earlier:folder:/w\u001Fa/b"_s << true << true << u"a/b"_s;
        QTest::newRow("agent with separator") << u"earlier:s1\u001Fa"_s << true << false << u"-"_s;
    }
    void turnProperties()
    {
        QFETCH(QString, id);
        QFETCH(bool, earlier);
        QFETCH(bool, folderFiles);
        QFETCH(QString, subfolder);
        const Turn turn(id, std::nullopt, {});
        QCOMPARE(turn.isEarlier(), earlier);
        QCOMPARE(turn.isFolderFiles(), folderFiles);
        QCOMPARE(turn.subfolder().value_or(u"-"_s), subfolder);
    }

    void fixtureOrder()
    {
        const Snapshot snapshot = readSnapshot(fixture(u"snapshot.json"_s));
        const QList<SessionGroup> groups = ShelfGroups::build(snapshot);
        const QStringList expected{
            u"s1 = p2: a3 / p404: a5 / p1: a1 a2 / earlier:s1: a4"_s,
            u"s2 = earlier:s2: b1"_s,
            u"ghost = earlier:ghost: g1 g2"_s,
            u"folder:/v/shots = earlier:folder:/v/shots: v1"_s,
            u"folder:/w/shots = p2: f4 / earlier:folder:/w/shots|2024/may: f2 / "
            u"earlier:folder:/w/shots: f3 f1 f5"_s,
        };
        QCOMPARE(outline(groups), expected);

        // The first of two sessions or prompts with one id is the one used.
        QCOMPARE(groups[1].session.cwd, u"/p/api"_s);
        QCOMPARE(groups[0].turns[2].prompt->text, u"first"_s);
        QVERIFY(!groups[0].turns[1].prompt);
        QCOMPARE(groups[0].newest, Date(100));  // lastActive beyond every item
        QCOMPARE(groups[1].newest, Date(100));

        const Session& ghost = groups[2].session;
        QCOMPARE(ghost, Session(u"ghost"_s, std::nullopt, std::nullopt, std::nullopt, Date(55), Date(60)));
        QCOMPARE(groups[2].newest, Date(60));

        QCOMPARE(groups[3].session.agentName, u"v \u203A shots"_s);
        QCOMPARE(groups[4].session.agentName, u"w \u203A shots"_s);
        QCOMPARE(groups[4].newest, Date(40));
        QCOMPARE(groups[4].turns[1].subfolder(), u"2024/may"_s);
        QCOMPARE(idsOf(groups[4].items()), (QStringList{u"f4"_s, u"f2"_s, u"f3"_s, u"f1"_s, u"f5"_s}));

        // Neither the order of the lists nor the hidden items change the result.
        Snapshot shuffled = snapshot;
        std::reverse(shuffled.items.begin(), shuffled.items.end());
        shuffled.hidden.clear();
        QCOMPARE(ShelfGroups::build(shuffled), groups);
    }

    void noItemsNoSections()
    {
        QVERIFY(ShelfGroups::build(Snapshot::empty()).isEmpty());
        Snapshot snapshot = readSnapshot(fixture(u"snapshot.json"_s));
        snapshot.items.clear();
        QVERIFY(ShelfGroups::build(snapshot).isEmpty());
    }

    void captureNumber_data()
    {
        QTest::addColumn<QString>("captureID");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("last piece") << u"scan#4#12"_s << qint64(12);
        QTest::newRow("trailing hash") << u"scan#7#"_s << qint64(7);
        QTest::newRow("no hash") << u"42"_s << qint64(42);
        QTest::newRow("only hashes") << u"##"_s << qint64(0);
        QTest::newRow("plus") << u"x#+5"_s << qint64(5);
        QTest::newRow("minus") << u"x#-5"_s << qint64(-5);
        QTest::newRow("sign only") << u"x#-"_s << qint64(0);
        QTest::newRow("letters") << u"x#1a"_s << qint64(0);
        QTest::newRow("blank") << u"x# 1"_s << qint64(0);
        QTest::newRow("largest") << u"x#9223372036854775807"_s << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << u"x#-9223372036854775808"_s << std::numeric_limits<qint64>::min();
        QTest::newRow("too large") << u"x#9223372036854775808"_s << qint64(0);
        QTest::newRow("arabic digits") << u"x#\u0663"_s << qint64(0);
    }
    void captureNumber()
    {
        QFETCH(QString, captureID);
        QFETCH(qint64, expected);
        QCOMPARE(ShelfGroups::captureNumber(captureID), expected);
    }

    void arrivalOrder()
    {
        QVERIFY(ShelfGroups::arrivalOrder({}).isEmpty());
        auto captured = [](const QString& id, double at, std::optional<QString> capture) {
            ShelfItem made = item(id, u"s"_s, at);
            made.captureID = std::move(capture);
            return made;
        };
        const QList<ShelfItem> items{
            captured(u"late"_s, 9, u"c#1"_s),   captured(u"ten"_s, 5, u"c#10"_s),
            captured(u"two"_s, 5, u"c#2"_s),    captured(u"none"_s, 5, std::nullopt),
            captured(u"word-b"_s, 5, u"c#x"_s), captured(u"word-a"_s, 5, u"c#y"_s),
            captured(u"early"_s, 1, u"c#99"_s),
        };
        QCOMPARE(
            idsOf(ShelfGroups::arrivalOrder(items)),
            (QStringList{u"early"_s, u"none"_s, u"word-a"_s, u"word-b"_s, u"two"_s, u"ten"_s, u"late"_s}));
    }

    void caption_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("prompt");  // "-" for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("prompt text unchanged") << u"p1"_s << u"  Draw a cat  "_s << u"  Draw a cat  "_s;
        QTest::newRow("empty prompt") << u"p1"_s << u""_s << u"Prompt"_s;
        QTest::newRow("missing prompt") << u"p1"_s << u"-"_s << u"Prompt"_s;
        QTest::newRow("made without a prompt") << u"earlier:s1"_s << u"-"_s << u"Earlier"_s;
        QTest::newRow("folder's own files") << u"earlier:folder:/w"_s << u"-"_s << u"Files"_s;
        QTest::newRow("folder's subfolder") << u"earlier:folder:/w\u001Fa/b"_s << u"-"_s << u"a/b"_s;
        QTest::newRow("prompt wins over folder id") << u"earlier:folder:/w"_s << u"Hi"_s << u"Hi"_s;
    }
    void caption()
    {
        QFETCH(QString, id);
        QFETCH(QString, prompt);
        QFETCH(QString, expected);
        std::optional<Prompt> p;
        if (prompt != u"-"_s) p = Prompt{u"p1"_s, u"s1"_s, Date(), prompt};
        QCOMPARE(Turn(id, p, {}).caption(), expected);
    }

    void rowTexts()
    {
        Session named(u"s1"_s, std::nullopt, u"/home/me/proj"_s, std::nullopt, Date(), Date());
        named.customTitle = u"Fix the build"_s;
        Session unnamed(u"s2"_s, std::nullopt, u"/home/me/proj"_s, std::nullopt, Date(), Date());
        QCOMPARE(rowTitle(named), u"Fix the build"_s);
        QCOMPARE(rowTitle(unnamed), unnamed.folder());
        QCOMPARE(rowDetailLine({u"proj · main"_s, u"09:05"_s}), u"proj · main · 09:05"_s);
        QCOMPARE(rowDetailLine({std::nullopt, u"Tue 09:05"_s}), u"Tue 09:05"_s);
    }
};

VIREKO_TEST(ShelfGroupsTest)
#include "ShelfGroupsTest.moc"
