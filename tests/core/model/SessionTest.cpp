// Sessions and prompts: identifiers, the derived texts with their time formats, and the JSON forms.
#include "core/model/Session.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

Date at(int year, int month, int day, int hour, int minute, const QTimeZone& zone)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), zone));
}

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identifiers()
    {
        QCOMPARE(Session::folderID(u"/a b/c"_s), u"folder:/a b/c"_s);
        QVERIFY(Session::isFolderID(Session::folderID(u"/x"_s)));
        QVERIFY(!Session::isFolderID(Session::unsortedID()));
        QVERIFY(!Session::isFolderID(u"Folder:/x"_s));
    }

    void name()
    {
        Session s(u"s"_s, {}, {}, {}, Date(0), Date(0));
        QVERIFY(!s.name());
        s.agentName = u"  \n \r\n "_s;
        s.customTitle = u"fix  the\n\nbuild "_s;
        QCOMPARE(*s.name(), u"fix  the build"_s);
        s.customTitle = u"\u2003\t"_s;  // em space and tab only
        s.firstPrompt = u"first"_s;
        QCOMPARE(*s.name(), u"first"_s);
    }

    void folderLabel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("expected");
        const QString none = u"<none>"_s;
        QTest::newRow("unsorted") << u"unsorted"_s << u"/w/app"_s << none << u"Unsorted"_s;
        QTest::newRow("cwd") << u"s"_s << u"/w/my-app"_s << u"-w-my-app"_s << u"my-app"_s;
        QTest::newRow("cwd trailing slash") << u"s"_s << u"/w/app/"_s << none << u"app"_s;
        QTest::newRow("root") << u"s"_s << u"/"_s << none << u"/"_s;
        QTest::newRow("empty cwd, slug") << u"s"_s << QString() << u"-Users-me-my-app"_s << u"app"_s;
        QTest::newRow("slug of dashes") << u"s"_s << none << u"---"_s << u"Session"_s;
        QTest::newRow("nothing") << u"s"_s << none << none << u"Session"_s;
    }
    void folderLabel()
    {
        QFETCH(QString, id);
        QFETCH(QString, cwd);
        QFETCH(QString, slug);
        QFETCH(QString, expected);
        auto opt = [](const QString& v) {
            return v == u"<none>"_s ? std::nullopt : std::optional<QString>(v);
        };
        Session s(id, opt(slug), opt(cwd), {}, Date(0), Date(0));
        QCOMPARE(s.folder(), expected);
    }

    void branchAndTexts()
    {
        const QTimeZone zone("Europe/Berlin");
        QVERIFY(zone.isValid());
        const Date now = at(2026, 3, 10, 15, 0, zone);  // a Tuesday
        Session s(u"s"_s, u"-w-app"_s, u"/w/app"_s, u"HEAD"_s, at(2026, 3, 10, 9, 5, zone), now);
        QVERIFY(!s.branchLabel());
        s.branch = QString();
        QVERIFY(!s.branchLabel());
        QCOMPARE(s.startText(now, zone), u"09:05"_s);
        QCOMPARE(s.title(now, zone), u"app \u00B7 09:05"_s);
        QCOMPARE(s.rowDetail(now, zone), (Session::RowDetail{std::nullopt, u"09:05"_s}));

        s.startedAt = at(2026, 3, 9, 23, 40, zone);
        QCOMPARE(s.startText(now, zone), u"Mon 23:40"_s);
        s.startedAt = at(2026, 2, 24, 23, 40, zone);  // weeks ago: still only the weekday
        QCOMPARE(s.startText(now, zone), u"Tue 23:40"_s);
        // The same instant is "today" in another zone.
        const QTimeZone tokyo("Asia/Tokyo");
        s.startedAt = at(2026, 3, 10, 23, 30, tokyo);
        QCOMPARE(s.startText(at(2026, 3, 10, 23, 45, tokyo), tokyo), u"23:30"_s);

        s.startedAt = at(2026, 3, 10, 9, 5, zone);
        s.branch = u"feature/x"_s;
        QCOMPARE(s.title(now, zone), u"app \u00B7 feature/x \u00B7 09:05"_s);
        QCOMPARE(*s.rowDetail(now, zone).context, u"feature/x"_s);  // no name
        s.aiTitle = u"Refactor"_s;
        QCOMPARE(*s.rowDetail(now, zone).context, u"app \u00B7 feature/x"_s);

        Session folder(Session::folderID(u"/home/me/Downloads"_s), {}, u"/home/me/Downloads"_s, u"main"_s,
                       s.startedAt, now);
        folder.customTitle = u"Downloads"_s;
        QVERIFY(!folder.rowDetail(now, zone).context);
    }

    void summarize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading blanks") << u"\n\n   \n  first  line \nsecond"_s << u"first  line"_s;
        QTest::newRow("220") << QString(220, u'a') << QString(220, u'a');
        QTest::newRow("221") << QString(221, u'a') << QString(219, u'a') + u'\u2026';
        QTest::newRow("blank only") << u" \n\r\n \t"_s << QString();
        // A family emoji is one user-perceived character of several code points.
        const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
        QString emojis;
        for (int i = 0; i < 221; ++i)
            emojis += family;
        QString expected;
        for (int i = 0; i < 219; ++i)
            expected += family;
        QTest::newRow("graphemes") << emojis << expected + u'\u2026';
        QTest::newRow("separator") << u"\u2028 one\u2029two"_s << u"one"_s;
    }
    void summarize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Prompt::summarize(text), expected);
    }

    void json()
    {
        const auto missing =
            Session::fromJson(QJsonDocument::fromJson(R"({"id":"s","startedAt":1})").object());
        QVERIFY(!missing);
        const auto nullBranch = Session::fromJson(
            QJsonDocument::fromJson(R"({"id":"s","startedAt":1,"lastActive":2,"branch":null})").object());
        QVERIFY(nullBranch);
        QVERIFY(!nullBranch->branch);

        Session s(u"s"_s, u"slug"_s, {}, u"main"_s, Date(1.25), Date(2.5));
        s.firstPromptAt = Date(3.75);
        s.firstPrompt = u"hello"_s;
        const auto object = s.toJson();
        QVERIFY(object);
        QVERIFY(!object->contains(u"cwd"_s));
        QCOMPARE(*Session::fromJson(*object), s);

        Prompt p{u"p"_s, u"s"_s, Date(10.5), u"do it"_s};
        QCOMPARE(*Prompt::fromJson(*p.toJson()), p);
        QVERIFY(!Prompt::fromJson(QJsonDocument::fromJson(R"({"id":"p","sessionID":"s","at":1})").object()));
    }
};

VIREKO_TEST(SessionTest)
#include "SessionTest.moc"
