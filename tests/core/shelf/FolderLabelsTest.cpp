// Labels for watched folders that share a name.
#include "core/shelf/FolderLabels.h"
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// "-" stands for an agent session with that working folder; "!" for a watched folder without a path.
QList<Session> sessionsOf(const QStringList& paths)
{
    QList<Session> sessions;
    int n = 0;
    for (const QString& path : paths) {
        if (path.startsWith(u'-')) {
            sessions.append(session(u"agent-%1"_s.arg(n++), path.mid(1), 0));
        } else if (path == u"!"_s) {
            sessions.append(session(u"folder:gone-%1"_s.arg(n++), std::nullopt, 0));
        } else {
            sessions.append(watchedFolder(path));
        }
    }
    return sessions;
}

}  // namespace

class FolderLabelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("agentNames");  // "-" where the session is left as it was
        QTest::newRow("one watched folder")
            << QStringList{u"/x/docs"_s, u"-/y/docs"_s} << QStringList{u"-"_s, u"-"_s};
        QTest::newRow("agent sessions of one name")
            << QStringList{u"-/x/app"_s, u"-/y/app"_s, u"/z/notes"_s} << QStringList{u"-"_s, u"-"_s, u"-"_s};
        QTest::newRow("same name") << QStringList{u"/x/docs"_s, u"/y/docs"_s}
                                   << QStringList{u"x › docs"_s, u"y › docs"_s};
        QTest::newRow("one depth for the group")
            << QStringList{u"/x/a/docs"_s, u"/y/a/docs"_s, u"/z/b/docs"_s}
            << QStringList{u"x › a › docs"_s, u"y › a › docs"_s, u"z › b › docs"_s};
        QTest::newRow("one path inside another")
            << QStringList{u"/a/b/docs"_s, u"/b/docs"_s} << QStringList{u"a › b › docs"_s, u"b › docs"_s};
        QTest::newRow("two identical paths") << QStringList{u"/Users/me/docs"_s, u"/Users/me/docs"_s}
                                             << QStringList{u"Users › me › docs"_s, u"Users › me › docs"_s};
        QTest::newRow("different names")
            << QStringList{u"/x/docs"_s, u"/x/notes"_s} << QStringList{u"-"_s, u"-"_s};
        QTest::newRow("trailing slash")
            << QStringList{u"/x/docs/"_s, u"/y/docs"_s} << QStringList{u"x › docs"_s, u"y › docs"_s};
        QTest::newRow("agents untouched among folders")
            << QStringList{u"/x/docs"_s, u"-/q/docs"_s, u"/y/docs"_s}
            << QStringList{u"x › docs"_s, u"-"_s, u"y › docs"_s};
        // Without a path the folder name is "Session"; two of them share it and get the empty label.
        QTest::newRow("no path") << QStringList{u"!"_s, u"!"_s, u"/x/docs"_s}
                                 << QStringList{u""_s, u""_s, u"-"_s};
    }
    void labels()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, agentNames);
        QList<Session> input = sessionsOf(paths);
        input.first().agentName = u"-"_s;  // stands for a name set earlier; kept unless relabelled
        const QList<Session> output = FolderLabels::applied(input);
        QCOMPARE(output.size(), input.size());
        for (qsizetype i = 0; i < input.size(); ++i) {
            Session expected = input[i];
            if (agentNames[i] != u"-"_s) expected.agentName = agentNames[i];
            QCOMPARE(output[i], expected);
        }
    }

    void separatorBytes() { QCOMPARE(FolderLabels::separator.toUtf8(), QByteArray(" \xE2\x80\xBA ")); }
};

VIREKO_TEST(FolderLabelsTest)
#include "FolderLabelsTest.moc"
