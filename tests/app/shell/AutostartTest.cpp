// The XDG autostart entry: its text, what counts as enabled, removal, a folder that cannot be written, and
// the delegate reconciling the preference with the entry at launch.
#include "app/platform/Autostart.h"
#include "app/shell/AppDelegate.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

// Tests the autostart entry on its own first, by writing, reading and quoting files in a temporary
// folder, and then through an AppDelegate whose fake login item is replaced by an Autostart on a
// chosen path. Tests and data rows use separate paths inside the one folder, so no entry from an
// earlier case is picked up. In the delegate tests the shell and the store are declared before the
// delegate, so they outlive it.
class AutostartTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString entryPath() const
    {
        // Neither the folder named after the test nor its autostart folder exists yet, so enabling
        // has to create both.
        return dir_.filePath(u"%1/autostart/vireko.desktop"_s.arg(QTest::currentTestFunction()));
    }

private Q_SLOTS:
    void writesAndRemovesTheEntry()
    {
        Autostart autostart(entryPath(), u"/opt/My Apps/vireko"_s);
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.setEnabled(true), std::nullopt);
        QVERIFY(autostart.isEnabled());
        // Compared byte for byte, including the quotes around a program path that contains a
        // space.
        QCOMPARE(test::readFile(entryPath()),
                 QByteArray("[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Vireko\n"
                            "Comment=Keeps in view what your coding agent makes\n"
                            "Exec=\"/opt/My Apps/vireko\"\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n"
                            "X-KDE-autostart-after=panel\n"));
        QCOMPARE(autostart.setEnabled(false), std::nullopt);
        QVERIFY(!QFile::exists(entryPath()));
        // Removing what is not there is no failure.
        QCOMPARE(autostart.setEnabled(false), std::nullopt);
    }

    void quotesTheProgramForTheExecKey_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/usr/bin/vireko"_s << u"\"/usr/bin/vireko\""_s;
        // Two layers of escaping apply. Inside the quotes a dollar sign gets a backslash, and the
        // desktop file's string rules then double that backslash, so $ ends up behind two of them.
        QTest::newRow("dollar and quote")
            << u"/home/a$b/\"x\"/vireko"_s << u"\"/home/a\\\\$b/\\\\\"x\\\\\"/vireko\""_s;
        QTest::newRow("backtick") << u"/a`b/vireko"_s << u"\"/a\\\\`b/vireko\""_s;
        // One backslash becomes two inside the quotes, and the string rules double those to four.
        QTest::newRow("backslash") << u"/a\\b/vireko"_s << u"\"/a\\\\\\\\b/vireko\""_s;
        // A percent sign starts a field code in the Exec key, so a literal one is doubled and %u
        // is not replaced at start-up.
        QTest::newRow("field code") << u"/opt/100%u/vireko"_s << u"\"/opt/100%%u/vireko\""_s;
    }
    void quotesTheProgramForTheExecKey()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(Autostart::quoteExec(program), exec);
    }

    void desktopSwitchesCount_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nExec=vireko\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=vireko\nHidden=true\n") << false;
        QTest::newRow("gnome off") << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n")
                                   << false;
        // Hidden counts only in the [Desktop Entry] group. Here it belongs to an action, so the
        // entry stays enabled.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=vireko\n[Desktop Action x]\nHidden=true\n") << true;
    }
    void desktopSwitchesCount()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        // Each row writes its own file, named after its tag.
        const QString path =
            dir_.filePath(u"switch-%1.desktop"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        test::writeFile(path, text);
        QCOMPARE(Autostart(path, u"/usr/bin/vireko"_s).isEnabled(), enabled);
    }

    void refusedWriteIsShownWithTheSystemsReason()
    {
        // The autostart "folder" is a file: no user, not even root, can write below it.
        const QString blocked = dir_.filePath(u"blocked"_s);
        test::writeFile(blocked + u"/autostart"_s, "not a folder");
        const QString path = blocked + u"/autostart/vireko.desktop"_s;

        test::FakeShell shell;
        ShellParts parts = shell.parts();
        // Only the login item is real here; the other fakes from parts() stay. The path is
        // captured by value because the delegate calls the factory later.
        parts.loginItem = [path] { return std::make_unique<Autostart>(path, u"/usr/bin/vireko"_s); };
        UserDefaults store(dir_.filePath(u"refused.json"_s));
        AppDelegate delegate(store, std::move(parts), {});
        delegate.didFinishLaunching();
        delegate.settings().edit([](Preferences& p) { p.launchAtLogin = true; });
        // The reason is the system's text for a path that has a file where a folder is needed.
        QCOMPARE(delegate.settings().launchAtLoginError(), u"The system did not allow it: Not a directory"_s);
        QVERIFY(!QFile::exists(path));
    }

    void launchTakesTheEntryAsTheTruth_data()
    {
        // In both rows the entry and the preference disagree, so the result shows which of them
        // wins.
        QTest::addColumn<bool>("entry");
        QTest::addColumn<bool>("preference");
        QTest::newRow("entry, preference off") << true << false;
        QTest::newRow("no entry, preference on") << false << true;
    }
    void launchTakesTheEntryAsTheTruth()
    {
        QFETCH(bool, entry);
        QFETCH(bool, preference);
        // The flag is printed as 1 or 0, which gives launch-1 and launch-0.
        const QString path = dir_.filePath(u"launch-%1/vireko.desktop"_s.arg(entry));
        if (entry) QCOMPARE(Autostart(path, u"/usr/bin/vireko"_s).setEnabled(true), std::nullopt);
        UserDefaults store(dir_.filePath(u"launch-%1.json"_s.arg(entry)));
        // Stored before the delegate is built, as if left by an earlier run.
        store.set(u"launchAtLogin"_s, preference);

        test::FakeShell shell;
        ShellParts parts = shell.parts();
        parts.loginItem = [path] { return std::make_unique<Autostart>(path, u"/usr/bin/vireko"_s); };
        AppDelegate delegate(store, std::move(parts), {});
        delegate.didFinishLaunching();
        QCOMPARE(delegate.settings().prefs().launchAtLogin, entry);
        // The correction has to reach the store as well, or the wrong value would be back at the
        // next start.
        QCOMPARE(store.value(u"launchAtLogin"_s), DefaultsValue(entry));
        // The entry itself is left as it was.
        QCOMPARE(QFile::exists(path), entry);
    }
};

VIREKO_TEST(AutostartTest)
#include "AutostartTest.moc"
