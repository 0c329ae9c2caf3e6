// The tray menu's rows for each state of new items, waiting update and feedback address.
#include "core/model/StatusMenu.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

// One text per row: the title, "-" for a separator, the shortcut after a tab.
QStringList texts(const std::vector<StatusMenu::Row>& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out << (row.isSeparator()
                    ? QStringLiteral("-")
                    : row.title + (row.shortcut.isEmpty() ? QString() : QLatin1Char('\t') + row.shortcut));
    return out;
}

}  // namespace

class StatusMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("update");  // empty: none waiting
        QTest::addColumn<bool>("feedback");
        QTest::addColumn<QStringList>("expected");
        const QString settings = QStringLiteral("Settings…\tCtrl+,");
        const QString check = QStringLiteral("Check for Updates…");
        const QString quit = QStringLiteral("Quit Vireko\tCtrl+Q");
        QTest::newRow("nothing new, no feedback address")
            << 0 << QString() << false << QStringList{"Show Shelf", "-", settings, check, "-", quit};
        QTest::newRow("one new") << 1 << QString() << false
                                 << QStringList{"Show Shelf (1 new)", "-", settings, check, "-", quit};
        QTest::newRow("many new, feedback")
            << 12 << QString() << true
            << QStringList{"Show Shelf (12 new)", "-", settings, check, "Send Feedback…", "-", quit};
        QTest::newRow("update waiting")
            << 0 << QStringLiteral("1.4") << true
            << QStringList{"Update to Vireko 1.4…", "-", "Show Shelf", "-", settings, check,
                           "Send Feedback…",        "-", quit};
        QTest::newRow("a negative count reads as none")
            << -3 << QString() << false << QStringList{"Show Shelf", "-", settings, check, "-", quit};
    }
    void rows()
    {
        QFETCH(int, unread);
        QFETCH(QString, update);
        QFETCH(bool, feedback);
        QFETCH(QStringList, expected);
        StatusMenu::Inputs in;
        in.unread = unread;
        if (!update.isEmpty()) in.updateVersion = update;
        in.hasFeedbackAddress = feedback;
        QCOMPARE(texts(StatusMenu::rows(in)), expected);
    }

    void commands()
    {
        StatusMenu::Inputs in;
        in.updateVersion = QStringLiteral("2.0");
        in.hasFeedbackAddress = true;
        std::vector<StatusMenu::Command> commands;
        for (const auto& row : StatusMenu::rows(in))
            if (!row.isSeparator()) commands.push_back(row.command);
        using C = StatusMenu::Command;
        QCOMPARE(commands, (std::vector<C>{C::showUpdate, C::toggleShelf, C::settings, C::checkForUpdates,
                                           C::feedback, C::quit}));
    }

    void names()
    {
        QCOMPARE(StatusMenu::accessibleName(false), QStringLiteral("Vireko"));
        QCOMPARE(StatusMenu::accessibleName(true), QStringLiteral("Vireko, update available"));
    }
};

VIREKO_TEST(StatusMenuTest)
#include "StatusMenuTest.moc"
