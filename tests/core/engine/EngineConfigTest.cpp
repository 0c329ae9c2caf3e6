// The engine configuration made from preferences and environment, its change rule and its folder roots.
#include "core/engine/EngineConfig.h"
#include "core/model/Preferences.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

Preferences samplePrefs()
{
    Preferences prefs;
    prefs.retentionDays = 45;
    prefs.maxItems = 300;
    prefs.versionsShown = 6;
    return prefs;
}

}  // namespace

class EngineConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        const EngineConfig config(VirekoPaths{}, 30, {}, 500);
        QCOMPARE(config.chromeHold, 5.0);
        QCOMPARE(config.recentWindow, 600.0);
        QVERIFY(config.fileKinds == shownByDefault());
        QVERIFY(config.extraExtensions.isEmpty());
        QVERIFY(config.outsideProjectOnly);
        QVERIFY(config.watchedFolders.isEmpty());
        QCOMPARE(config.versionsShown, 4);
        QCOMPARE(EngineConfig::maxItemsRange, (ClosedRange<qint64>{1, 5000}));
        QCOMPARE(EngineConfig::maxItemsDefault, 500);
    }

    void overrides_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("retention valid") << u"VIREKO_RETENTION_DAYS"_s << u" 7 "_s << qint64(7);
        QTest::newRow("retention upper bound") << u"VIREKO_RETENTION_DAYS"_s << u"365"_s << qint64(365);
        QTest::newRow("retention 0") << u"VIREKO_RETENTION_DAYS"_s << u"0"_s << qint64(45);
        QTest::newRow("retention 366") << u"VIREKO_RETENTION_DAYS"_s << u"366"_s << qint64(45);
        QTest::newRow("retention blank") << u"VIREKO_RETENTION_DAYS"_s << u"  "_s << qint64(45);
        QTest::newRow("retention not a number") << u"VIREKO_RETENTION_DAYS"_s << u"7d"_s << qint64(45);
        QTest::newRow("max items valid") << u"VIREKO_MAX_ITEMS"_s << u"5000"_s << qint64(5000);
        QTest::newRow("max items 5001") << u"VIREKO_MAX_ITEMS"_s << u"5001"_s << qint64(300);
        QTest::newRow("max items 0") << u"VIREKO_MAX_ITEMS"_s << u"0"_s << qint64(300);
        QTest::newRow("max items blank") << u"VIREKO_MAX_ITEMS"_s << QString() << qint64(300);
        QTest::newRow("versions 0 switches them off") << u"VIREKO_VERSIONS"_s << u"0"_s << qint64(0);
        QTest::newRow("versions 9") << u"VIREKO_VERSIONS"_s << u"9"_s << qint64(9);
        QTest::newRow("versions 12") << u"VIREKO_VERSIONS"_s << u"12"_s << qint64(6);
        QTest::newRow("versions blank") << u"VIREKO_VERSIONS"_s << u"\t"_s << qint64(6);
    }

    void overrides()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        Env::Environment env;
        env.insert(name, value);
        const Preferences prefs = samplePrefs();
        const EngineConfig config = EngineConfig::make(prefs, env);
        const EngineConfig plain = EngineConfig::make(prefs, {});
        const qint64 actual = name == u"VIREKO_RETENTION_DAYS"_s ? config.retentionDays
                              : name == u"VIREKO_MAX_ITEMS"_s    ? config.maxItems
                                                                 : config.versionsShown;
        QCOMPARE(actual, expected);
        // One variable changes one field only; the stored preference is untouched.
        EngineConfig rest = config;
        rest.retentionDays = plain.retentionDays;
        rest.maxItems = plain.maxItems;
        rest.versionsShown = plain.versionsShown;
        QVERIFY(rest == plain);
        QCOMPARE(prefs, samplePrefs());
    }

    void makeTakesThePreferences()
    {
        Preferences prefs = samplePrefs();
        prefs.compareVersions = false;
        prefs.fileKinds = {ShelfItemKind::pdf};
        prefs.extraExtensions = {u"log"_s, u"txt"_s};
        prefs.outsideProjectOnly = false;
        prefs.watchedFolders = {u"~/Pictures"_s, u"/srv/shots"_s};
        prefs.claudeHome = u"/opt/agent"_s;
        prefs.scratchRoot = u"/var/scratch"_s;
        Env::Environment env;
        env.insert(u"VIREKO_IGNORE_GLOBS"_s, u"*.tmp, *.log"_s);
        env.insert(u"VIREKO_SUPPORT_DIR"_s, u"/data/vireko"_s);
        const EngineConfig config = EngineConfig::make(prefs, env);
        QCOMPARE(config.paths, VirekoPaths::resolve(env, prefs.claudeHome, prefs.scratchRoot));
        QCOMPARE(config.paths.claudeHome, u"/opt/agent"_s);
        QCOMPARE(config.paths.scratchRoot, u"/var/scratch"_s);
        QCOMPARE(config.ignoreGlobs, (QStringList{u"*.tmp"_s, u"*.log"_s}));
        QCOMPARE(config.retentionDays, 45);
        QCOMPARE(config.maxItems, 300);
        QCOMPARE(config.versionsShown, 0);
        QVERIFY(config.fileKinds == KindSet{ShelfItemKind::pdf});
        QCOMPARE(config.extraExtensions, (QSet<QString>{u"txt"_s, u"log"_s}));
        QVERIFY(!config.outsideProjectOnly);
        QCOMPARE(config.watchedFolders, prefs.watchedFolders);
        QCOMPARE(config.chromeHold, 5.0);
        QCOMPARE(config.recentWindow, 600.0);
    }

    void changeRule()
    {
        const Preferences prefs = samplePrefs();
        const EngineConfig old = EngineConfig::make(prefs, {});

        Preferences layoutOnly = prefs;
        layoutOnly.layout = LayoutChoice::stacks;
        layoutOnly.glowPulses = 3;
        QCOMPARE(EngineConfig::make(layoutOnly, {}).change(old), EngineConfig::Change::none);

        Preferences retention = prefs;
        retention.retentionDays = 10;
        QCOMPARE(EngineConfig::make(retention, {}).change(old), EngineConfig::Change::update);

        EngineConfig items = old;
        items.maxItems = 20;
        QCOMPARE(items.change(old), EngineConfig::Change::update);

        Preferences folder = retention;
        folder.scratchRoot = u"/elsewhere"_s;
        QCOMPARE(EngineConfig::make(folder, {}).change(old), EngineConfig::Change::restart);

        for (QString VirekoPaths::*field : {&VirekoPaths::claudeHome, &VirekoPaths::scratchRoot,
                                            &VirekoPaths::supportDir, &VirekoPaths::chromeRoot}) {
            EngineConfig moved = old;
            moved.paths.*field += u"/other"_s;
            QCOMPARE(moved.change(old), EngineConfig::Change::restart);
        }
    }

    void equality()
    {
        EngineConfig a(VirekoPaths{}, 30, {u"*.a"_s}, 500);
        EngineConfig b = a;
        a.fileKinds = {ShelfItemKind::image, ShelfItemKind::pdf};
        b.fileKinds = {ShelfItemKind::pdf, ShelfItemKind::image};
        a.extraExtensions = {u"x"_s, u"y"_s};
        b.extraExtensions = {u"y"_s, u"x"_s};
        QVERIFY(a == b);
        a.watchedFolders = {u"/one"_s, u"/two"_s};
        b.watchedFolders = {u"/two"_s, u"/one"_s};
        QVERIFY(!(a == b));
        b.watchedFolders = a.watchedFolders;
        b.ignoreGlobs = {u"*.b"_s};
        QVERIFY(!(a == b));
    }

    void folderRoots()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString base = home.path();
        QVERIFY(QDir(base).mkpath(u"target"_s));
        QVERIFY(QFile::link(base + u"/target"_s, base + u"/link"_s));
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(base));
        EngineConfig config(VirekoPaths{}, 30, {}, 500);
        config.watchedFolders = {u"~/link"_s, u"~"_s, u"/no/such/folder"_s, u"~/link"_s,
                                 u"~no-such-user-x/a"_s};
        const QStringList roots = config.folderRoots();
        qputenv("HOME", savedHome);
        const QString canonicalBase = VirekoPaths::canonicalPath(base);
        QCOMPARE(roots, (QStringList{canonicalBase + u"/target"_s, canonicalBase, u"/no/such/folder"_s,
                                     canonicalBase + u"/target"_s, u"~no-such-user-x/a"_s}));
    }
};

VIREKO_TEST(EngineConfigTest)
#include "EngineConfigTest.moc"
