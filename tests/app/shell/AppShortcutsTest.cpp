// The main menu's keys on our windows: Ctrl+, opens the settings, Ctrl+Q quits, Ctrl+W closes the window.
#include "app/shell/AppShortcuts.h"
#include "tests/support/TestRegistry.h"

#include <QLineEdit>
#include <QtTest>

using namespace vireko;

// Installs the shortcuts, sends key clicks to a line edit in a plain window and counts how often
// the settings and quit commands run. The window has to be active and the field focused first, or
// the keys would not arrive as a user's would.
class AppShortcutsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys()
    {
        int settings = 0;
        int quit = 0;
        AppShortcuts shortcuts;
        shortcuts.install({[&] { ++settings; }, {}, {}, [&] { ++quit; }});
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();

        QTest::keyClick(field, Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(settings, 1);
        QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit, 1);
        // Typing goes on as usual.
        QTest::keyClicks(field, "q,");
        QCOMPARE(field->text(), QStringLiteral("q,"));
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!window.isVisible());
        // Closing the window must not run either of the other two commands.
        QCOMPARE(settings, 1);
        QCOMPARE(quit, 1);
    }
};

VIREKO_TEST(AppShortcutsTest)
#include "AppShortcutsTest.moc"
