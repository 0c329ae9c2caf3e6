// Key names and recording decisions, the remembered pane, and the rules the settings panes show.
#include "core/settings/HotkeyText.h"
#include "core/settings/PaneRules.h"
#include "core/settings/SettingsNavigation.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <utime.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;
using Outcome = KeyRecording::Outcome;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(KeyRecording::Decision)

namespace {

constexpr qint64 ctl = KeyTable::carbonControl;
constexpr qint64 alt = KeyTable::carbonOption;
constexpr qint64 shf = KeyTable::carbonShift;
constexpr qint64 cmd = KeyTable::carbonCommand;

KeyModifiers mods(qint64 mask)
{
    return KeyTable::fromCarbon(quint32(mask));
}

}  // namespace

class SettingsRulesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private Q_SLOTS:
    void keyNamesHoldTheSixtyEightKeys()
    {
        QCOMPARE(HotkeyText::keyNames().size(), std::size_t(68));
        QCOMPARE(HotkeyText::keyName(0), u"A"_s);
        QCOMPARE(HotkeyText::keyName(12), u"Q"_s);
        QCOMPARE(HotkeyText::keyName(18), u"1"_s);
        QCOMPARE(HotkeyText::keyName(29), u"0"_s);
        QCOMPARE(HotkeyText::keyName(122), u"F1"_s);
        QCOMPARE(HotkeyText::keyName(111), u"F12"_s);
        QCOMPARE(HotkeyText::keyName(53), std::nullopt);  // Escape has no name
    }

    void format_data()
    {
        QTest::addColumn<qint64>("key");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("control space") << qint64(49) << ctl << u"Ctrl+Space"_s;
        QTest::newRow("default shortcut") << qint64(49) << (ctl | alt) << u"Ctrl+Alt+Space"_s;
        QTest::newRow("all four, fixed order") << qint64(40) << (cmd | shf | alt | ctl) << u"Ctrl+Alt+Shift+Super+K"_s;
        QTest::newRow("compare default") << qint64(9) << qint64(0) << u"V"_s;
        QTest::newRow("function key") << qint64(96) << qint64(0) << u"F5"_s;
        QTest::newRow("no name") << qint64(200) << qint64(0) << u"Key 200"_s;
        QTest::newRow("control shift K") << qint64(40) << (shf | ctl) << u"Ctrl+Shift+K"_s;
        QTest::newRow("super F5") << qint64(96) << cmd << u"Super+F5"_s;
        QTest::newRow("arrow in words") << qint64(123) << alt << u"Alt+Left"_s;
        QTest::newRow("return in words") << qint64(36) << ctl << u"Ctrl+Return"_s;
        QTest::newRow("caps lock bit ignored") << qint64(42) << (KeyTable::carbonCapsLock | alt) << u"Alt+\\"_s;
    }
    void format()
    {
        QFETCH(qint64, key);
        QFETCH(qint64, modifiers);
        QFETCH(QString, text);
        QCOMPARE(HotkeyText::format(key, modifiers), text);
    }

    void conflictNotes_data()
    {
        QTest::addColumn<qint64>("key");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QString>("note");
        QTest::newRow("ctrl space: input methods")
            << qint64(49) << ctl << u"Ctrl+Space switches input methods, which receives it first."_s;
        QTest::newRow("super space: GNOME input sources")
            << qint64(49) << cmd << u"Super+Space switches input sources on GNOME, which receives it first."_s;
        QTest::newRow("alt space: window menu")
            << qint64(49) << alt << u"Alt+Space opens the window menu, which receives it first."_s;
        QTest::newRow("ctrl alt space: none") << qint64(49) << (ctl | alt) << QString();
        QTest::newRow("ctrl K: none") << qint64(40) << ctl << QString();
    }
    void conflictNotes()
    {
        QFETCH(qint64, key);
        QFETCH(qint64, modifiers);
        QFETCH(QString, note);
        QCOMPARE(HotkeyText::conflictNote(key, modifiers).value_or(QString()), note);
    }

    void shortcutRecording_data()
    {
        QTest::addColumn<std::optional<qint64>>("key");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<KeyRecording::Decision>("decision");
        using D = KeyRecording::Decision;
        QTest::newRow("escape cancels") << std::optional<qint64>(53) << ctl << D{Outcome::cancel};
        QTest::newRow("space alone") << std::optional<qint64>(49) << qint64(0) << D{Outcome::beep};
        QTest::newRow("shift A") << std::optional<qint64>(0) << shf << D{Outcome::beep};
        QTest::newRow("all four K") << std::optional<qint64>(40) << (ctl | alt | shf | cmd)
                                    << D{Outcome::store, 40, 0x1B00};
        QTest::newRow("keypad key with alt")
            << std::optional<qint64>(82) << alt << D{Outcome::store, 82, alt};
        QTest::newRow("key without a code") << std::optional<qint64>() << ctl << D{Outcome::beep};
    }
    void shortcutRecording()
    {
        QFETCH(std::optional<qint64>, key);
        QFETCH(qint64, modifiers);
        QFETCH(KeyRecording::Decision, decision);
        QCOMPARE(KeyRecording::shortcut(key, mods(modifiers)), decision);
    }

    void compareKeyRecording_data()
    {
        QTest::addColumn<std::optional<qint64>>("key");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<KeyRecording::Decision>("decision");
        using D = KeyRecording::Decision;
        QTest::newRow("V") << std::optional<qint64>(9) << qint64(0) << D{Outcome::store, 9, 0};
        QTest::newRow("F5") << std::optional<qint64>(96) << qint64(0) << D{Outcome::store, 96, 0};
        QTest::newRow("escape") << std::optional<qint64>(53) << qint64(0) << D{Outcome::cancel};
        for (qint64 reserved : {36, 48, 49, 51, 117, 123, 124, 125, 126})
            QTest::addRow("reserved %lld", reserved)
                << std::optional<qint64>(reserved) << qint64(0) << D{Outcome::beep};
        QTest::newRow("shift V") << std::optional<qint64>(9) << shf << D{Outcome::beep};
        QTest::newRow("keypad digit has no name")
            << std::optional<qint64>(83) << qint64(0) << D{Outcome::beep};
    }
    void compareKeyRecording()
    {
        QFETCH(std::optional<qint64>, key);
        QFETCH(qint64, modifiers);
        QFETCH(KeyRecording::Decision, decision);
        QCOMPARE(KeyRecording::compareKey(key, mods(modifiers)), decision);
    }

    void navigationRestoresAndStoresThePane_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<SettingsPane>("pane");
        QTest::newRow("nothing stored") << QString() << SettingsPane::general;
        QTest::newRow("unknown") << u"advanced"_s << SettingsPane::general;
        QTest::newRow("folders") << u"folders"_s << SettingsPane::folders;
        QTest::newRow("about") << u"about"_s << SettingsPane::about;
    }
    void navigationRestoresAndStoresThePane()
    {
        QFETCH(QString, stored);
        QFETCH(SettingsPane, pane);
        UserDefaults defaults(dir_.filePath(u"nav-%1.json"_s.arg(QTest::currentDataTag())));
        if (!stored.isEmpty()) defaults.set(SettingsNavigation::paneKey, DefaultsValue(stored));
        SettingsNavigation navigation(defaults);
        QCOMPARE(navigation.pane(), pane);
    }
    void choosingThePaneAlreadySelectedStillStoresAndReports()
    {
        UserDefaults defaults(dir_.filePath(u"nav-again.json"_s));
        SettingsNavigation navigation(defaults);
        int reports = 0;
        navigation.onPaneChange = [&] { ++reports; };
        navigation.setPane(SettingsPane::general);
        QCOMPARE(reports, 1);
        QCOMPARE(defaults.value(SettingsNavigation::paneKey)->text(), u"general"_s);
        navigation.setPane(SettingsPane::shelf);
        QCOMPARE(reports, 2);
        // A relaunch opens on the pane chosen last.
        UserDefaults reread(defaults.path());
        QCOMPARE(SettingsNavigation(reread).pane(), SettingsPane::shelf);
    }

    void overrideNote()
    {
        const QString name = u"VIREKO_VERSIONS"_s;
        QCOMPARE(PaneRules::overrideNote(name, {{name, u" 7 \t"_s}}),
                 u"VIREKO_VERSIONS=7 is set and applies while it is."_s);
        QCOMPARE(PaneRules::overrideNote(name, {{name, u"   "_s}}), std::nullopt);
        QCOMPARE(PaneRules::overrideNote(name, {}), std::nullopt);
    }

    void sizeText()
    {
        DisplayInfo display{u"id"_s, u"Screen"_s, Rect(0, 0, 1512.5, 982.9), std::nullopt};
        QCOMPARE(PaneRules::sizeText(display), u"1512 × 982"_s);
        display.resolution = PixelSize{3024, 1964};
        QCOMPARE(PaneRules::sizeText(display), u"3024 × 1964"_s);
    }

    void stepping_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("direction");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<qint64>("lower");
        QTest::addColumn<qint64>("upper");
        QTest::addColumn<qint64>("result");
        QTest::newRow("shift is ten steps, clamped")
            << qint64(4) << 1 << qint64(1) << true << qint64(2) << qint64(9) << qint64(9);
        QTest::newRow("near the top")
            << qint64(4995) << 1 << qint64(10) << false << qint64(1) << qint64(5000) << qint64(5000);
        QTest::newRow("at the bottom")
            << qint64(1) << -1 << qint64(1) << false << qint64(1) << qint64(365) << qint64(1);
        QTest::newRow("plain step down")
            << qint64(500) << -1 << qint64(10) << false << qint64(1) << qint64(5000) << qint64(490);
    }
    void stepping()
    {
        QFETCH(qint64, stored);
        QFETCH(int, direction);
        QFETCH(qint64, step);
        QFETCH(bool, shift);
        QFETCH(qint64, lower);
        QFETCH(qint64, upper);
        QFETCH(qint64, result);
        QCOMPARE(PaneRules::stepped(stored, direction, step, shift, {lower, upper}), result);
    }

    void unitWord()
    {
        QCOMPARE(PaneRules::unitWord(1, u"day"_s, u"days"_s), u"day"_s);
        QCOMPARE(PaneRules::unitWord(0, u"day"_s, u"days"_s), u"days"_s);
        QCOMPARE(PaneRules::unitWord(2, u"day"_s, u"days"_s), u"days"_s);
    }

    void folderStatuses()
    {
        const QString root = dir_.filePath(u"status"_s);
        QDir().mkpath(root + u"/empty"_s);
        QDir().mkpath(root + u"/busy/sub"_s);
        test::writeFile(root + u"/plain.txt"_s, "x");
        test::writeFile(root + u"/busy/sub/shot.png"_s, "png");
        const Date now = Date::now();
        // The newest entry was written five minutes ago.
        const double then = now.unixSeconds() - 300;
        for (const QString& path : {root + u"/busy/sub/shot.png"_s, root + u"/busy/sub"_s}) {
            struct utimbuf times {
                time_t(then), time_t(then)
            };
            QVERIFY(::utime(QFile::encodeName(path).constData(), &times) == 0);
        }
        using S = PaneRules::FolderStatus;
        QCOMPARE(PaneRules::folderStatus(root + u"/missing"_s, now), (S{false, u"Not found"_s}));
        QCOMPARE(PaneRules::folderStatus(root + u"/plain.txt"_s, now), (S{false, u"Not found"_s}));
        // The parent is a file: nothing can be there.
        QCOMPARE(PaneRules::folderStatus(root + u"/plain.txt/inside"_s, now), (S{false, u"Not found"_s}));
        QCOMPARE(PaneRules::folderStatus(root + u"/empty"_s, now), (S{true, u"Watching"_s}));
        QCOMPARE(PaneRules::folderStatus(root + u"/busy"_s, now),
                 (S{true, u"Watching · last activity 5 min. ago"_s}));
        // A folder that is there but cannot be listed is no folder we watch.
        auto refused = [](const QString&) { return false; };
        QCOMPARE(PaneRules::folderStatus(root + u"/busy"_s, now, refused), (S{false, u"Can't be read"_s}));
        QVERIFY(PaneRules::canList(root + u"/empty"_s));
        QVERIFY(!PaneRules::canList(root + u"/plain.txt"_s));
    }

    void relativeTimes_data()
    {
        QTest::addColumn<double>("ago");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << 0.4 << u"now"_s;
        QTest::newRow("seconds") << 42.0 << u"42 sec. ago"_s;
        QTest::newRow("one hour") << 3600.0 << u"1 hr. ago"_s;
        QTest::newRow("a day") << 86400.0 * 1.5 << u"1 day ago"_s;
        QTest::newRow("days") << 86400.0 * 3 << u"3 days ago"_s;
        QTest::newRow("future") << -240.0 << u"in 4 min."_s;
    }
    void relativeTimes()
    {
        QFETCH(double, ago);
        QFETCH(QString, text);
        const Date now(800000000.0);
        QCOMPARE(PaneRules::relativeTime(now - ago, now), text);
    }
};

VIREKO_TEST(SettingsRulesTest)
#include "SettingsRulesTest.moc"
