// The remote-control options found among the arguments.
#include "core/model/CommandLine.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// Checks which argument list yields a remote-control request and which lets the program start
// normally. Each row gives the arguments and the expected request, and one test function runs them
// all through CommandLine::remote.
class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("request");  // empty: the program starts
        QTest::newRow("no arguments") << QStringList{"vireko"} << "";
        QTest::newRow("toggle") << QStringList{"vireko", "--toggle"} << "toggle";
        QTest::newRow("show") << QStringList{"vireko", "--show"} << "show";
        QTest::newRow("settings") << QStringList{"vireko", "--settings"} << "settings";
        QTest::newRow("first one wins") << QStringList{"vireko", "--show", "--toggle"} << "show";
        QTest::newRow("among Qt's options") << QStringList{"vireko", "-platform", "xcb", "--toggle"} << "toggle";
        // The first argument is skipped even when it looks like an option.
        QTest::newRow("the program's name is no option") << QStringList{"--toggle"} << "";
        QTest::newRow("after the end of options") << QStringList{"vireko", "--", "--toggle"} << "";
        // Only the exact spelling with two dashes counts, neither shortened nor lengthened.
        QTest::newRow("no prefixes") << QStringList{"vireko", "--tog", "--toggles", "-toggle"} << "";
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, request);
        const auto remote = CommandLine::remote(arguments);
        // No result becomes an empty string, so one column covers both outcomes.
        QCOMPARE(remote ? QString::fromLatin1(remote->request) : QString(), request);
        // The option keeps its dashes: request "show" comes with "--show".
        if (remote) QCOMPARE(remote->option, QStringLiteral("--") + request);
    }
};

VIREKO_TEST(CommandLineTest)
#include "CommandLineTest.moc"
