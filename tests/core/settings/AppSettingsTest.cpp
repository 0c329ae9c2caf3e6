// The running settings: what is saved and when, the migration of retired keys, and the folder choices.
#include "core/settings/AppSettings.h"
#include "core/model/VirekoPaths.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Drives AppSettings over a UserDefaults file and checks what reaches the file, which callbacks
// run and how folder choices are stored. HOME points into a temporary directory shared by the
// whole class, while init gives the test functions their own settings path and removes any file
// left there. Changes collects the record pairs passed to onChange, and the cases compare them
// with the store or with the file opened a second time.
struct Changes {
    std::vector<std::pair<Preferences, Preferences>> calls;
    AppSettings::ChangeHandler handler()
    {
        // The handler holds a pointer to this object, so the Changes must stay alive and in place
        // for as long as the settings may call it.
        return [this](const Preferences& now, const Preferences& old) { calls.emplace_back(now, old); };
    }
};

}  // namespace

class AppSettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;
    QByteArray savedHome_;

private Q_SLOTS:
    void initTestCase()
    {
        // The default agent home and scratch root follow HOME and the user id.
        savedHome_ = qgetenv("HOME");
        // Set before any AppSettings is made, so that default folders resolve below dir_ and not
        // in the real home.
        qputenv("HOME", QFile::encodeName(dir_.filePath(u"home"_s)));
    }
    // The environment belongs to the whole process, so the old value is put back for whatever runs
    // next.
    void cleanupTestCase() { qputenv("HOME", savedHome_); }
    // Runs before each data row too. Rows of one function share a file name, so the removal is
    // what gives the second row an empty start.
    void init()
    {
        path_ = dir_.filePath(u"defaults-%1.json"_s.arg(QTest::currentTestFunction()));
        QFile::remove(path_);
    }

    void freshStoreIsNotWrittenUntilAChange()
    {
        UserDefaults store(path_);
        AppSettings settings(store, {});
        QCOMPARE(settings.prefs(), Preferences());
        QVERIFY(!QFile::exists(path_));

        Changes changes;
        settings.onChange = changes.handler();
        int announced = 0;
        settings.observer = [&](AppSettings::Field field) {
            // The comparison adds 1 for the prefs field and 0 for other fields.
            announced += field == AppSettings::Field::prefs;
        };
        // The same value again: announced, but neither saved nor reported.
        settings.edit([](Preferences& p) { p.retentionDays = 30; });
        // 30 is already the default retention, so the edited record equals the old one. The
        // observer still hears of it, but the file is not created.
        QCOMPARE(announced, 1);
        QVERIFY(!QFile::exists(path_));
        QVERIFY(changes.calls.empty());

        // A change: saved whole before the handler runs, new record first.
        settings.onChange = [&](const Preferences& now, const Preferences& old) {
            // A second UserDefaults on the same path reads what is on disk, so this passes only if
            // saving comes before the handler.
            QCOMPARE(UserDefaults(path_).value(u"retentionDays"_s), DefaultsValue(qint64(7)));
            // Changing one field writes the full set of keys, defaults included.
            QCOMPARE(UserDefaults(path_).dictionary().size(), Preferences().dictionary().size());
            changes.calls.emplace_back(now, old);
        };
        settings.edit([](Preferences& p) { p.retentionDays = 7; });
        QCOMPARE(changes.calls.size(), size_t(1));
        QCOMPARE(changes.calls[0].first.retentionDays, qint64(7));
        QCOMPARE(changes.calls[0].second.retentionDays, qint64(30));
    }

    void retiredKeyIsMigratedAtOnceWithoutReport()
    {
        {
            UserDefaults store(path_);
            // The retired form maps display names to styles; its one entry becomes the single
            // displayStyle value.
            DefaultsDictionary perDisplay{{u"display-1"_s, u"pill-left"_s}};
            QVERIFY(store.update({{u"displayStyles"_s, perDisplay}, {u"retentionDays"_s, 12}}));
        }
        UserDefaults store(path_);
        AppSettings settings(store, {});
        QCOMPARE(settings.prefs().displayStyle, DisplayStyleChoice::pill(PillSide::left));
        // Read with no edit in between, so constructing AppSettings must already have rewritten
        // the store.
        const DefaultsDictionary saved = store.dictionary();
        QVERIFY(!saved.contains(u"displayStyles"_s));
        QCOMPARE(saved.at(u"displayStyle"_s), DefaultsValue(u"pill-left"_s));
        QCOMPARE(saved.at(u"retentionDays"_s), DefaultsValue(qint64(12)));
        // The seeded store had two keys. An equal size shows that the missing defaults were filled
        // in and nothing stale was left over.
        QCOMPARE(saved.size(), Preferences().dictionary().size());
    }

    void unsetOptionalFieldLosesItsKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("sidebar") << u"railSidebar"_s;
        QTest::newRow("agent home") << u"claudeHome"_s;
        QTest::newRow("scratch root") << u"scratchRoot"_s;
    }
    void unsetOptionalFieldLosesItsKey()
    {
        QFETCH(QString, key);
        UserDefaults store(path_);
        AppSettings settings(store, {});
        const auto set = [&](bool on) {
            settings.edit([&](Preferences& p) {
                if (key == u"railSidebar"_s) p.railSidebar = on ? std::optional(240.0) : std::nullopt;
                if (key == u"claudeHome"_s) p.claudeHome = on ? std::optional(u"/x"_s) : std::nullopt;
                if (key == u"scratchRoot"_s) p.scratchRoot = on ? std::optional(u"/y"_s) : std::nullopt;
            });
        };
        set(true);
        QVERIFY(store.value(key).has_value());
        set(false);
        QVERIFY(!store.value(key).has_value());
        // Clearing one optional must leave the other keys in the store.
        QVERIFY(store.value(u"layout"_s).has_value());
    }

    void watchedFoldersAreAddedOnceAsWritten()
    {
        UserDefaults store(path_);
        AppSettings settings(store, {});
        Changes changes;
        settings.onChange = changes.handler();
        settings.addWatchedFolder(u"/work/a"_s);
        settings.addWatchedFolder(u"/work/a"_s);
        // The second add of the same path changes nothing and is not reported.
        QCOMPARE(changes.calls.size(), size_t(1));
        QCOMPARE(changes.calls[0].first.watchedFolders, QStringList{u"/work/a"_s});
        QVERIFY(changes.calls[0].second.watchedFolders.isEmpty());
        settings.addWatchedFolder(u"/work/a/"_s);
        // Paths are compared as strings, so a trailing slash makes a second entry for the same
        // folder.
        QCOMPARE(settings.prefs().watchedFolders, (QStringList{u"/work/a"_s, u"/work/a/"_s}));
    }

    void agentHomeChoices()
    {
        const QString home = dir_.filePath(u"home"_s);
        const QString other = dir_.filePath(u"other/.claude"_s);
        // Both homes get a session file below projects, so that they pass as agent folders.
        for (const QString& claude : {home + u"/.claude"_s, other})
            test::writeFile(claude + u"/projects/-work-app/s.jsonl"_s, "{}\n");

        UserDefaults store(path_);
        AppSettings settings(store, {});
        // Not the agent's folder: a notice, nothing stored.
        settings.useClaudeHome(dir_.filePath(u"other"_s));
        // The folder "other" merely contains .claude and has no projects folder of its own.
        QCOMPARE(settings.sessionsNotice(), AppSettings::sessionsRefused);
        QVERIFY(!settings.prefs().claudeHome.has_value());
        QVERIFY(!QFile::exists(path_));

        // The projects folder itself gives its parent, and the notice goes.
        settings.useClaudeHome(other + u"/projects"_s);
        QCOMPARE(settings.prefs().claudeHome, other);
        QVERIFY(!settings.sessionsNotice().has_value());

        // The default home, even written with a "." component, is stored as no value.
        settings.useClaudeHome(home + u"/./.claude"_s);
        // The choice before this one was stored, so this also shows that picking the default
        // clears a stored value.
        QVERIFY(!settings.prefs().claudeHome.has_value());
    }

    void scratchRootChoices()
    {
        const QString picked = dir_.filePath(u"scratch"_s);
        test::writeFile(picked + u"/-work-app/session-1/scratchpad/a.txt"_s, "x");
        // Sets the mode outright, so the result does not hang on the umask in force when the
        // folder was made.
        QVERIFY(chmod(QFile::encodeName(picked).constData(), 0700) == 0);

        UserDefaults store(path_);
        AppSettings settings(store, {});
        // dir_ is shared, so this folder may exist from agentHomeChoices or not; the refusal must
        // hold either way.
        settings.useScratchRoot(dir_.filePath(u"home"_s));
        QCOMPARE(settings.scratchNotice(), AppSettings::scratchRefused);
        QVERIFY(!settings.prefs().scratchRoot.has_value());

        settings.useScratchRoot(picked + u"/"_s);
        // The path is stored with its trailing slash, just as it was given.
        QCOMPARE(settings.prefs().scratchRoot, picked + u"/"_s);
        QVERIFY(!settings.scratchNotice().has_value());
    }
};

VIREKO_TEST(AppSettingsTest)
#include "AppSettingsTest.moc"
