// Preferences: defaults, what loading takes and ignores, the stored dictionary, and the typed-text helpers.
#include "core/model/Preferences.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <limits>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

using Change = std::function<void(Preferences&)>;

DefaultsDictionary one(const QString& key, const DefaultsValue& value)
{
    return {{key, value}};
}

DefaultsValue textMap(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    DefaultsDictionary map;
    for (const auto& [key, value] : entries)
        map.emplace(QString::fromUtf8(key), QString::fromUtf8(value));
    return map;
}

}  // namespace

Q_DECLARE_METATYPE(DefaultsDictionary)
Q_DECLARE_METATYPE(Change)

class PreferencesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        const Preferences prefs;
        QCOMPARE(Preferences::load({}), prefs);
        QCOMPARE(prefs.hotkeyKeyCode, 49);
        QCOMPARE(prefs.hotkeyModifiers, 4096 | 2048);
        QCOMPARE(prefs.hoverDwellMs, 120);
        QCOMPARE(prefs.retentionDays, 30);
        QCOMPARE(prefs.maxItems, 500);
        QCOMPARE(prefs.versionsShown, 4);
        QCOMPARE(prefs.compareKeyCode, 9);
        QCOMPARE(prefs.glowPulses, 2);
        QVERIFY(prefs.displayStyle == DisplayStyleChoice::notch());
        QVERIFY(prefs.fileKinds == shownByDefault());
        QVERIFY(prefs.outsideProjectOnly && prefs.showInMenuBar && prefs.hoverEnabled && prefs.pillPreview);
        QVERIFY(!prefs.claudeHome && !prefs.scratchRoot && !prefs.railSidebar);
        QCOMPARE(Preferences::retiredKeys(), QStringList{u"displayStyles"_s});
    }

    void dictionaryKeys()
    {
        const QStringList expected{
            u"activeDisplayOnly"_s,  u"arrivalSignal"_s,   u"autoCheckUpdates"_s,
            u"compareKeyCode"_s,     u"compareVersions"_s, u"deleteOriginals"_s,
            u"displayStyle"_s,       u"extraExtensions"_s, u"fileTypes"_s,
            u"glowPulses"_s,         u"glowStrength"_s,    u"hotkeyKeyCode"_s,
            u"hotkeyModifiers"_s,    u"hoverDwellMs"_s,    u"hoverEnabled"_s,
            u"launchAtLogin"_s,      u"layout"_s,          u"maxItems"_s,
            u"outsideProjectOnly"_s, u"pillPile"_s,        u"pillPreview"_s,
            u"quietMode"_s,          u"retentionDays"_s,   u"shareUsage"_s,
            u"showInMenuBar"_s,      u"versionsShown"_s,   u"watchedFolders"_s,
        };
        QStringList keys;
        for (const auto& [key, value] : Preferences().dictionary())
            keys.append(key);
        QCOMPARE(keys.size(), 27);
        QCOMPARE(keys, expected);

        Preferences withOptionals;
        withOptionals.claudeHome = u"/a"_s;
        withOptionals.scratchRoot = u"/b"_s;
        withOptionals.railSidebar = 240.0;
        const DefaultsDictionary full = withOptionals.dictionary();
        QCOMPARE(full.size(), size_t(30));
        for (const QString& key : Preferences::optionalKeys())
            QVERIFY(full.contains(key));
    }

    void dictionaryForms()
    {
        Preferences prefs;
        prefs.layout = LayoutChoice::stacks;
        prefs.pillPile = PeekPileStyle::stack;
        prefs.displayStyle = DisplayStyleChoice::pill(PillSide::bottom);
        prefs.fileKinds = {ShelfItemKind::video, ShelfItemKind::image, ShelfItemKind::pdf};
        prefs.extraExtensions = {u"log"_s, u"cfg"_s};
        prefs.railSidebar = 250.0;
        const DefaultsDictionary stored = prefs.dictionary();
        QCOMPARE(stored.at(u"layout"_s), DefaultsValue(u"stacks"_s));
        QCOMPARE(stored.at(u"pillPile"_s), DefaultsValue(u"stack"_s));
        QCOMPARE(stored.at(u"glowStrength"_s), DefaultsValue(u"balanced"_s));
        QCOMPARE(stored.at(u"displayStyle"_s), DefaultsValue(u"pill-bottom"_s));
        QCOMPARE(stored.at(u"fileTypes"_s), DefaultsValue(QStringList{u"image"_s, u"pdf"_s, u"video"_s}));
        QCOMPARE(stored.at(u"extraExtensions"_s), DefaultsValue(QStringList{u"log"_s, u"cfg"_s}));
        QCOMPARE(stored.at(u"hotkeyModifiers"_s), DefaultsValue(qint64(6144)));
        QCOMPARE(stored.at(u"hoverEnabled"_s), DefaultsValue(true));
        QCOMPARE(stored.at(u"railSidebar"_s), DefaultsValue(250.0));
    }

    void roundTripThroughTheStore()
    {
        Preferences prefs;
        prefs.layout = LayoutChoice::stacks;
        prefs.hotkeyKeyCode = 0;
        prefs.hotkeyModifiers = std::numeric_limits<qint64>::max();
        prefs.hoverEnabled = false;
        prefs.hoverDwellMs = 600;
        prefs.launchAtLogin = true;
        prefs.deleteOriginals = true;
        prefs.retentionDays = 365;
        prefs.maxItems = 5000;
        prefs.compareVersions = false;
        prefs.versionsShown = 9;
        prefs.compareKeyCode = 0;
        prefs.arrivalSignal = ArrivalSignal::count;
        prefs.glowStrength = GlowStrength::strong;
        prefs.glowPulses = 3;
        prefs.pillPreview = false;
        prefs.pillPile = PeekPileStyle::count;
        prefs.displayStyle = DisplayStyleChoice::pill(PillSide::right);
        prefs.activeDisplayOnly = true;
        prefs.fileKinds = {};
        prefs.extraExtensions = {u"log"_s, u"ünï"_s};
        prefs.outsideProjectOnly = false;
        prefs.watchedFolders = {u"~/Pictures"_s, u"/srv/a b"_s};
        prefs.quietMode = true;
        prefs.showInMenuBar = false;
        prefs.autoCheckUpdates = true;
        prefs.shareUsage = true;
        prefs.claudeHome = u"/opt/agent"_s;
        prefs.scratchRoot = u" /spaced "_s;
        prefs.railSidebar = 212.5;
        QCOMPARE(Preferences::load(prefs.dictionary()), prefs);

        QTemporaryDir folder;
        UserDefaults store(folder.filePath(u"defaults.json"_s));
        QVERIFY(store.update(prefs.dictionary()));
        QCOMPARE(Preferences::load(UserDefaults(store.path()).dictionary()), prefs);
    }

    void load_data()
    {
        QTest::addColumn<DefaultsDictionary>("stored");
        QTest::addColumn<Change>("change");  // from the defaults; none: every field stays at its default
        const Change none = [](Preferences&) {};

        // Outside the allowed set or of another type: ignored as a whole, never clamped.
        QTest::newRow("dwell 30") << one(u"hoverDwellMs"_s, 30) << none;
        QTest::newRow("dwell 601") << one(u"hoverDwellMs"_s, 601) << none;
        QTest::newRow("retention 0") << one(u"retentionDays"_s, 0) << none;
        QTest::newRow("retention 366") << one(u"retentionDays"_s, 366) << none;
        QTest::newRow("retention as digit text") << one(u"retentionDays"_s, u"30"_s) << none;
        QTest::newRow("retention as number") << one(u"retentionDays"_s, 60.0) << none;
        QTest::newRow("retention as flag") << one(u"retentionDays"_s, true) << none;
        QTest::newRow("max items 5001") << one(u"maxItems"_s, 5001) << none;
        QTest::newRow("max items 0") << one(u"maxItems"_s, 0) << none;
        QTest::newRow("versions 1") << one(u"versionsShown"_s, 1) << none;
        QTest::newRow("versions 10") << one(u"versionsShown"_s, 10) << none;
        QTest::newRow("pulses 4") << one(u"glowPulses"_s, 4) << none;
        QTest::newRow("pulses 0") << one(u"glowPulses"_s, 0) << none;
        QTest::newRow("hot key 128") << one(u"hotkeyKeyCode"_s, 128) << none;
        QTest::newRow("hot key -1") << one(u"hotkeyKeyCode"_s, -1) << none;
        QTest::newRow("modifiers 0") << one(u"hotkeyModifiers"_s, 0) << none;
        QTest::newRow("modifiers negative") << one(u"hotkeyModifiers"_s, -2048) << none;
        QTest::newRow("compare key Space") << one(u"compareKeyCode"_s, 49) << none;
        QTest::newRow("compare key Escape") << one(u"compareKeyCode"_s, 53) << none;
        QTest::newRow("compare key 128") << one(u"compareKeyCode"_s, 128) << none;
        QTest::newRow("layout capital S") << one(u"layout"_s, u"Stacks"_s) << none;
        QTest::newRow("pile unknown") << one(u"pillPile"_s, u"pile"_s) << none;
        QTest::newRow("signal capital") << one(u"arrivalSignal"_s, u"Count"_s) << none;
        QTest::newRow("strength unknown") << one(u"glowStrength"_s, u"max"_s) << none;
        QTest::newRow("flag as whole") << one(u"hoverEnabled"_s, 0) << none;
        QTest::newRow("flag as text") << one(u"showInMenuBar"_s, u"false"_s) << none;
        QTest::newRow("kinds as text") << one(u"fileTypes"_s, u"image"_s) << none;
        QTest::newRow("kinds with a number")
            << one(u"fileTypes"_s, DefaultsValue::List{DefaultsValue(u"image"_s), DefaultsValue(3)}) << none;
        QTest::newRow("folders as text") << one(u"watchedFolders"_s, u"/a"_s) << none;
        QTest::newRow("extensions as text") << one(u"extraExtensions"_s, u"log"_s) << none;
        QTest::newRow("agent home empty") << one(u"claudeHome"_s, u""_s) << none;
        QTest::newRow("agent home as whole") << one(u"claudeHome"_s, 5) << none;
        QTest::newRow("scratch root empty") << one(u"scratchRoot"_s, u""_s) << none;
        QTest::newRow("sidebar 0") << one(u"railSidebar"_s, 0.0) << none;
        QTest::newRow("sidebar negative") << one(u"railSidebar"_s, -20.0) << none;
        QTest::newRow("sidebar infinite")
            << one(u"railSidebar"_s, std::numeric_limits<double>::infinity()) << none;
        QTest::newRow("sidebar as text") << one(u"railSidebar"_s, u"200"_s) << none;
        QTest::newRow("unknown key") << one(u"colour"_s, u"red"_s) << none;

        // Taken.
        QTest::newRow("dwell 600") << one(u"hoverDwellMs"_s, 600)
                                   << Change([](Preferences& p) { p.hoverDwellMs = 600; });
        QTest::newRow("dwell 60") << one(u"hoverDwellMs"_s, 60)
                                  << Change([](Preferences& p) { p.hoverDwellMs = 60; });
        QTest::newRow("modifiers huge")
            << one(u"hotkeyModifiers"_s, qint64(1) << 40)
            << Change([](Preferences& p) { p.hotkeyModifiers = qint64(1) << 40; });
        QTest::newRow("compare key A")
            << one(u"compareKeyCode"_s, 0) << Change([](Preferences& p) { p.compareKeyCode = 0; });
        QTest::newRow("layout stacks") << one(u"layout"_s, u"stacks"_s)
                                       << Change([](Preferences& p) { p.layout = LayoutChoice::stacks; });
        QTest::newRow("kinds filtered")
            << one(u"fileTypes"_s, QStringList{u"image"_s, u"file"_s, u"gif"_s})
            << Change([](Preferences& p) { p.fileKinds = {ShelfItemKind::image}; });
        QTest::newRow("kinds empty") << one(u"fileTypes"_s, QStringList{})
                                     << Change([](Preferences& p) { p.fileKinds.clear(); });
        QTest::newRow("kinds none usable") << one(u"fileTypes"_s, QStringList{u"file"_s, u"Image"_s})
                                           << Change([](Preferences& p) { p.fileKinds.clear(); });
        QTest::newRow("extensions normalised")
            << one(u"extraExtensions"_s, QStringList{u".LOG"_s, u"log"_s})
            << Change([](Preferences& p) { p.extraExtensions = {u"log"_s}; });
        QTest::newRow("extensions joined")
            << one(u"extraExtensions"_s, QStringList{u".PNG"_s, u"tiff;;log"_s, u"tar.gz"_s})
            << Change([](Preferences& p) {
                   p.extraExtensions = {u"png"_s, u"tiff"_s, u"log"_s};
               });
        QTest::newRow("folders without empties and repeats")
            << one(u"watchedFolders"_s, QStringList{u"/a"_s, u""_s, u"/a"_s, u" /a"_s, u"/b"_s})
            << Change([](Preferences& p) {
                   p.watchedFolders = {u"/a"_s, u" /a"_s, u"/b"_s};
               });
        QTest::newRow("agent home untrimmed")
            << one(u"claudeHome"_s, u" "_s) << Change([](Preferences& p) { p.claudeHome = u" "_s; });
        QTest::newRow("sidebar whole number")
            << one(u"railSidebar"_s, 250) << Change([](Preferences& p) { p.railSidebar = 250.0; });
        QTest::newRow("one bad value, one good")
            << DefaultsDictionary{{u"retentionDays"_s, 0}, {u"maxItems"_s, 40}}
            << Change([](Preferences& p) { p.maxItems = 40; });

        // The display style and the retired per-display styles.
        const DefaultsValue leftPill = textMap({{"display-1", "pill-left"}});
        QTest::newRow("style unknown text ignores retired")
            << DefaultsDictionary{{u"displayStyle"_s, u"pill-top"_s}, {u"displayStyles"_s, leftPill}} << none;
        QTest::newRow("style missing, retired migrated")
            << DefaultsDictionary{{u"displayStyles"_s, leftPill}}
            << Change([](Preferences& p) { p.displayStyle = DisplayStyleChoice::pill(PillSide::left); });
        QTest::newRow("style not a text, retired migrated")
            << DefaultsDictionary{{u"displayStyle"_s, 3}, {u"displayStyles"_s, leftPill}}
            << Change([](Preferences& p) { p.displayStyle = DisplayStyleChoice::pill(PillSide::left); });
        QTest::newRow("retired dock")
            << DefaultsDictionary{{u"displayStyles"_s, textMap({{"b", "notch"}, {"a", "dock"}})}}
            << Change([](Preferences& p) { p.displayStyle = DisplayStyleChoice::pill(PillSide::bottom); });
        QTest::newRow("retired with a number")
            << DefaultsDictionary{{u"displayStyles"_s,
                                   DefaultsDictionary{{u"a"_s, u"pill-left"_s}, {u"b"_s, 2}}}}
            << none;
        QTest::newRow("retired as list")
            << DefaultsDictionary{{u"displayStyles"_s, QStringList{u"pill-left"_s}}} << none;
        QTest::newRow("style text wins")
            << DefaultsDictionary{{u"displayStyle"_s, u"pill-right"_s}, {u"displayStyles"_s, leftPill}}
            << Change([](Preferences& p) { p.displayStyle = DisplayStyleChoice::pill(PillSide::right); });
    }

    void load()
    {
        QFETCH(DefaultsDictionary, stored);
        QFETCH(Change, change);
        Preferences expected;
        change(expected);
        QCOMPARE(Preferences::load(stored), expected);
    }

    void derived()
    {
        QCOMPARE(Preferences::signal(ArrivalSignal::count, DisplayStyleChoice::pill(PillSide::left)),
                 ArrivalSignal::glow);
        QCOMPARE(Preferences::signal(ArrivalSignal::count, DisplayStyleChoice::notch()),
                 ArrivalSignal::count);
        Preferences prefs;
        prefs.arrivalSignal = ArrivalSignal::count;
        QCOMPARE(prefs.effectiveSignal(), ArrivalSignal::count);
        prefs.displayStyle = DisplayStyleChoice::pill(PillSide::right);
        QCOMPARE(prefs.effectiveSignal(), ArrivalSignal::glow);

        prefs.versionsShown = 7;
        QCOMPARE(prefs.versionsKept(), 7);
        prefs.compareVersions = false;
        QCOMPARE(prefs.versionsKept(), 0);
    }

    void parseExtensions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("mixed separators")
            << u".PNG, tiff;;log"_s << QStringList{u"png"_s, u"tiff"_s, u"log"_s};
        QTest::newRow("inner point dropped") << u"tar.gz md"_s << QStringList{u"md"_s};
        QTest::newRow("hyphen dropped") << u"x-y"_s << QStringList{};
        QTest::newRow("points at both ends") << u"..cfg.."_s << QStringList{u"cfg"_s};
        QTest::newRow("repeats in any case") << u"Log LOG\nlog\tini"_s << QStringList{u"log"_s, u"ini"_s};
        QTest::newRow("unicode letters") << u"ÄBC"_s << QStringList{u"äbc"_s};
        QTest::newRow("only points") << u"..., ."_s << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void parseExtensions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(Preferences::parseExtensions(text), expected);
    }

    void whole_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("blanks around") << u"  90 \t"_s << qint64(90);
        QTest::newRow("above") << u"400"_s << qint64(365);
        QTest::newRow("below") << u"0"_s << qint64(1);
        QTest::newRow("trailing letters") << u"12abc"_s << qint64(12);
        QTest::newRow("trailing digits after a break") << u"5-3"_s << qint64(5);
        QTest::newRow("minus five") << u"-5"_s << qint64(1);
        QTest::newRow("minus huge") << u"-99999999999999999999"_s << qint64(1);
        QTest::newRow("lone minus") << u"-"_s << qint64(30);
        QTest::newRow("minus letters") << u"-x"_s << qint64(30);
        QTest::newRow("letters") << u"abc"_s << qint64(30);
        QTest::newRow("plus sign") << u"+5"_s << qint64(30);
        QTest::newRow("empty") << QString() << qint64(30);
        QTest::newRow("blank") << u" \u00A0"_s << qint64(30);
        QTest::newRow("twenty nines") << u"99999999999999999999"_s << qint64(365);
        QTest::newRow("other number characters") << u"1\u0663"_s << qint64(365);
        QTest::newRow("fraction sign first") << u"\u00BD"_s << qint64(365);
    }

    void whole()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        QCOMPARE(Preferences::whole(typed, 30, Preferences::retentionRange), expected);
    }

    void equality()
    {
        Preferences a;
        Preferences b;
        a.fileKinds = {ShelfItemKind::image, ShelfItemKind::pdf};
        b.fileKinds = {ShelfItemKind::pdf, ShelfItemKind::image};
        QCOMPARE(a, b);
        a.watchedFolders = {u"/x"_s, u"/y"_s};
        b.watchedFolders = {u"/y"_s, u"/x"_s};
        QVERIFY(!(a == b));
        b.watchedFolders = a.watchedFolders;
        b.railSidebar = 200.0;
        QVERIFY(!(a == b));
    }
};

VIREKO_TEST(PreferencesTest)
#include "PreferencesTest.moc"
