// The application delegate with fake subsystems: start-up, settings routing with the held engine update,
// the login item, update checks, reopen, the watched-folder command and SIGTERM.
#include "app/platform/AppActivation.h"
#include "app/shell/AppDelegate.h"
#include "core/update/InstallScript.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// Runs an AppDelegate against the fakes of ShellFakes.h and reads the results from the shared
// journal, the fake model's list of applied preferences and a clock moved by hand. launch() has to
// come before a test touches the delegate, because it builds the store and the delegate and runs
// the start-up. Edits then go through the settings, and the tests compare what the user set with
// what the engine was given. The class here supplies a fixed frontmost window and records the
// windows that get the focus back.
class FakeActivation final : public AppActivation {
public:
    bool isActive() const override { return false; }
    std::optional<Window> frontmost() override { return 0x2a00007; }
    void activate(QWidget*) override {}
    void returnTo(Window window) override { returned.push_back(window); }
    std::vector<Window> returned;
};

}  // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Declared before the delegate, so it is destroyed after it even when a test ends early.
    std::unique_ptr<UserDefaults> store_;
    std::unique_ptr<FakeShell> shell_;
    std::unique_ptr<AppDelegate> delegate_;

    // Builds and starts the delegate. The stored function edits default preferences that are saved
    // before the delegate exists, so it starts up with them as if from an earlier run. Call it
    // once per test: a second call would replace the store while the first delegate is still
    // alive.
    AppDelegate& launch(std::function<void(Preferences&)> stored = {}, Env::Environment env = {})
    {
        store_ =
            std::make_unique<UserDefaults>(dir_.filePath(u"%1.json"_s.arg(QTest::currentTestFunction())));
        // The rows of a data-driven test share one function name and therefore one path, so an
        // earlier row may have left a file here.
        QFile::remove(store_->path());
        if (stored) {
            Preferences prefs;
            stored(prefs);
            store_->update(prefs.dictionary());
        }
        // The fakes are made by the factories in parts() when the delegate asks for them. Pointers
        // such as shell_->model are null until then.
        delegate_ = std::make_unique<AppDelegate>(*store_, shell_->parts(), std::move(env));
        delegate_->didFinishLaunching();
        return *delegate_;
    }
    // Reads the engine's copy of the preferences, which lags behind settings().prefs() while a
    // change is held.
    qint64 engineRetention() const { return delegate_->enginePrefs().retentionDays; }
    void edit(std::function<void(Preferences&)> change) { delegate_->settings().edit(change); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the journal starts empty
    // and the clock at 0.
    void init() { shell_ = std::make_unique<FakeShell>(); }
    void cleanup()
    {
        // The delegate goes first, because the fakes it owns hold references into the FakeShell.
        delegate_.reset();
        shell_.reset();
    }

    void startsTheEngineOnce()
    {
        launch([](Preferences& p) { p.showInMenuBar = false; });
        QCOMPARE(shell_->journal.count(u"model.start"_s), 1);
        // The default combination: key 49 with 6144, which is 4096 for Control plus 2048 for
        // Option.
        QCOMPARE(shell_->journal.count(u"hotkey 49 6144"_s), 1);
        QVERIFY(shell_->journal.lines.contains(u"status 0"_s));
        // Nothing changed, so nothing was handed to the engine again.
        QVERIFY(shell_->model->applied.empty());
    }

    void lowerRetentionWaitsForQuiet()
    {
        launch();
        edit([](Preferences& p) { p.retentionDays = 7; });
        QCOMPARE(engineRetention(), qint64(30));
        QVERIFY(shell_->model->applied.empty());
        // The wait is 1.5 seconds. The retention change is made at 0 and the layout change at 1.0,
        // which moves the end of the wait from 1.5 to 2.5.
        shell_->scheduler->advance(1.0);
        // Another change within the wait goes ahead and restarts the wait for the retention.
        edit([](Preferences& p) { p.layout = LayoutChoice::stacks; });
        QCOMPARE(shell_->model->applied.size(), size_t(1));
        QCOMPARE(shell_->model->applied[0].first.layout, LayoutChoice::stacks);
        // The layout change carries the old retention with it, so the held value does not slip
        // through with an unrelated edit.
        QCOMPARE(shell_->model->applied[0].first.retentionDays, qint64(30));
        // The clock is now at 2.4, past the first deadline of 1.5 but short of the restarted one.
        // The next step of 0.1 reaches 2.5.
        shell_->scheduler->advance(1.4);
        QCOMPARE(engineRetention(), qint64(30));
        shell_->scheduler->advance(0.1);
        QCOMPARE(engineRetention(), qint64(7));
        QCOMPARE(shell_->model->applied.size(), size_t(2));
        // The second of the pair is the old state, and it has to be what the engine really had,
        // not the 7 the settings already showed.
        QCOMPARE(shell_->model->applied[1].second.retentionDays, qint64(30));
        QVERIFY(!delegate_->deferredUpdatePending());
    }

    void lowerThenBackNeverReachesTheEngine()
    {
        launch();
        edit([](Preferences& p) { p.retentionDays = 7; });
        shell_->scheduler->advance(0.5);
        edit([](Preferences& p) { p.retentionDays = 30; });
        // Well past the wait: with the retention back at 30 the engine's preferences already
        // match, so there is nothing left to hand over.
        shell_->scheduler->advance(5);
        QVERIFY(shell_->model->applied.empty());
    }

    void whatGoesAheadAndWhatWaits_data()
    {
        using Change = std::function<void(Preferences&)>;
        // QFETCH needs the same type as the column. The alias and the type spelled out in the test
        // are one type.
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("higher retention") << Change([](Preferences& p) { p.retentionDays = 60; }) << true;
        QTest::newRow("comparing off") << Change([](Preferences& p) { p.compareVersions = false; }) << false;
        // The default lies between 2 and 6, so this row lowers the number and the next one raises
        // it. Changes that reduce what is kept or compared wait; the others do not.
        QTest::newRow("fewer versions") << Change([](Preferences& p) { p.versionsShown = 2; }) << false;
        QTest::newRow("more versions") << Change([](Preferences& p) { p.versionsShown = 6; }) << true;
        QTest::newRow("layout") << Change([](Preferences& p) { p.layout = LayoutChoice::stacks; }) << true;
    }
    void whatGoesAheadAndWhatWaits()
    {
        QFETCH(std::function<void(Preferences&)>, change);
        QFETCH(bool, atOnce);
        launch();
        edit(change);
        // The two sets of preferences are equal exactly when the edit has already reached the
        // engine.
        QCOMPARE(delegate_->enginePrefs() == delegate_->settings().prefs(), atOnce);
        QCOMPARE(delegate_->deferredUpdatePending(), !atOnce);
        shell_->scheduler->advance(1.5);
        QVERIFY(delegate_->enginePrefs() == delegate_->settings().prefs());
        // One hand-over in both cases: an immediate change is not repeated after the wait, and a
        // held one is not split.
        QCOMPARE(shell_->model->applied.size(), size_t(1));
    }

    void comparingBackOnIsAppliedAtOnce()
    {
        launch([](Preferences& p) { p.compareVersions = false; });
        edit([](Preferences& p) { p.compareVersions = true; });
        QCOMPARE(shell_->model->applied.size(), size_t(1));
        QVERIFY(shell_->model->applied[0].first.compareVersions);
    }

    void closingTheSettingsWindowAppliesAtOnce()
    {
        launch();
        delegate_->showPreferences();
        edit([](Preferences& p) { p.retentionDays = 7; });
        QCOMPARE(engineRetention(), qint64(30));
        // Calls the callback as a closing window would. The clock has not moved, so the held
        // change can only have been applied by the close. The window pointer is set once
        // showPreferences() has made the window.
        shell_->window->onClose();
        QCOMPARE(engineRetention(), qint64(7));
        QVERIFY(!delegate_->deferredUpdatePending());
    }

    void hotKeyOnlyOnItsOwnChange()
    {
        launch();
        // The prefix matches a registration of any combination, so the next comparison catches a
        // repeated one as well as a new one.
        const int before = shell_->journal.count(u"hotkey"_s);
        edit([](Preferences& p) {
            p.compareKeyCode = 8;
            p.quietMode = true;
        });
        QCOMPARE(shell_->journal.count(u"hotkey"_s), before);
        edit([](Preferences& p) { p.hotkeyModifiers = Preferences::controlKey; });
        // Same key, but with Control alone: 6144 without the 2048 for Option leaves 4096.
        QCOMPARE(shell_->journal.count(u"hotkey 49 4096"_s), 1);
    }

    void loginItemIsReconciledAtLaunch()
    {
        // Set before launch(), since the delegate compares the desktop's state with the preference
        // while starting.
        shell_->loginEnabled = true;
        launch();
        QVERIFY(delegate_->settings().prefs().launchAtLogin);
        QCOMPARE(store_->value(u"launchAtLogin"_s), DefaultsValue(true));
        // The correction is not sent back to the desktop.
        QCOMPARE(shell_->journal.count(u"login"_s), 0);
    }

    void loginItemChanges()
    {
        launch();
        edit([](Preferences& p) { p.launchAtLogin = true; });
        QVERIFY(shell_->journal.lines.contains(u"login on"_s));
        QVERIFY(shell_->loginEnabled);
        QVERIFY(!delegate_->settings().launchAtLoginError().has_value());

        // The fake login item holds a reference to this field, so the failure takes effect
        // although the item already exists. It returns the failure before touching loginEnabled,
        // which therefore stays true.
        shell_->loginFailure = u"Not a directory"_s;
        edit([](Preferences& p) { p.launchAtLogin = false; });
        QCOMPARE(delegate_->settings().launchAtLoginError(),
                 u"The system did not allow it: Not a directory"_s);
        // The preference stays as the user set it until the next sync reads the desktop's state.
        QVERIFY(!delegate_->settings().prefs().launchAtLogin);
        // Showing the settings syncs with the desktop: the entry is still on, so the preference
        // returns to true and the old error is cleared.
        delegate_->showPreferences();
        QVERIFY(delegate_->settings().prefs().launchAtLogin);
        QVERIFY(!delegate_->settings().launchAtLoginError().has_value());
    }

    void updateChecksFollowTheSetting()
    {
        launch([](Preferences& p) { p.autoCheckUpdates = true; });
        QCOMPARE(shell_->journal.count(u"updates.due"_s), 1);
        QCOMPARE(shell_->scheduler->repeating(), 1);
        // One hour brings exactly one more check, after the one made at launch.
        shell_->scheduler->advance(3600);
        QCOMPARE(shell_->journal.count(u"updates.due"_s), 2);
        edit([](Preferences& p) { p.autoCheckUpdates = false; });
        QCOMPARE(shell_->scheduler->repeating(), 0);
        // Switching the setting back on starts a new timer and also checks right away, which makes
        // the third entry without moving the clock.
        edit([](Preferences& p) { p.autoCheckUpdates = true; });
        QCOMPARE(shell_->scheduler->repeating(), 1);
        QCOMPARE(shell_->journal.count(u"updates.due"_s), 3);
        QVERIFY(delegate_->updateTimerRunning());
    }

    void finishedChecksRefreshTheTray()
    {
        launch();
        UpdateService& updates = delegate_->updates();
        QVERIFY(updates.onChecked);
        const int before = shell_->journal.count(u"status.refresh"_s);
        updates.onChecked();
        QCOMPARE(shell_->journal.count(u"status.refresh"_s), before + 1);
    }

    void aSwapUndoneLastRunIsReportedAtLaunch_data()
    {
        QTest::addColumn<bool>("statusLeft");
        QTest::newRow("status left") << true;
        QTest::newRow("none") << false;
    }

    void aSwapUndoneLastRunIsReportedAtLaunch()
    {
        QFETCH(bool, statusLeft);
        QTemporaryDir support;
        const QString work = InstallScript::workDir(support.path());
        if (statusLeft) {
            QVERIFY(QDir().mkpath(work));
            // The file object ends with this block, which closes and flushes it before launch()
            // looks for the status.
            QFile status(InstallScript::statusPath(work));
            QVERIFY(status.open(QIODevice::WriteOnly));
            status.write("copy\n");
        }
        // Automatic checks are off, so nothing else would make the updater.
        launch([](Preferences& p) { p.autoCheckUpdates = false; },
               Env::Environment{{u"VIREKO_SUPPORT_DIR"_s, support.path()}});
        // The updater, made at once, reads and reports the status itself.
        QCOMPARE(delegate_->builtUpdates() != nullptr, statusLeft);
    }

    void quittingKeepsTheSettingsWindowsFrame()
    {
        launch();
        // Before the window was ever made there is nothing to keep.
        delegate_->willTerminate();
        QCOMPARE(shell_->journal.count(u"settings.saveFrame"_s), 0);
        delegate_->showPreferences();
        delegate_->willTerminate();
        QCOMPARE(shell_->journal.count(u"settings.saveFrame"_s), 1);
        // Replaced so that the signal path does not end the test process.
        delegate_->exitProcess = [](int) {};
        delegate_->terminateFromSignal();
        QCOMPARE(shell_->journal.count(u"settings.saveFrame"_s), 2);
    }

    void reopenShowsTheWelcomeWhileItIsOpen()
    {
        shell_->welcomeDue = true;
        launch();
        QCOMPARE(shell_->journal.count(u"welcome.show"_s), 1);
        delegate_->reopen();
        QCOMPARE(shell_->journal.count(u"welcome.show"_s), 2);
        QCOMPARE(shell_->journal.count(u"settings.show"_s), 0);
        shell_->welcome->onClose();
        // Runs the event loop until the welcome is gone, so a release that happens after the
        // callback has returned also counts.
        QTRY_VERIFY(!delegate_->welcome());
        delegate_->reopen();
        // The fake window writes -1 when it is shown without a particular pane.
        QVERIFY(shell_->journal.lines.contains(u"settings.show -1"_s));
        delegate_->showAbout();
        QVERIFY(shell_->journal.lines.contains(
            u"settings.show %1"_s.arg(int(SettingsWindowService::Pane::about))));
    }

    void watchFolderAddsOnce()
    {
        launch();
        FakeActivation activation;
        delegate_->activation = &activation;
        // Captured by reference, so the reset further down turns the third dialog into a cancelled
        // one.
        std::optional<QString> answer = u"/work/notes"_s;
        QStringList prompts;
        delegate_->chooseFolder = [&](const QString& prompt) {
            prompts << prompt;
            return answer;
        };
        delegate_->watchFolder();
        delegate_->watchFolder();
        answer.reset();
        delegate_->watchFolder();
        QCOMPARE(delegate_->settings().prefs().watchedFolders, QStringList{u"/work/notes"_s});
        QCOMPARE(prompts, QStringList(3, u"Watch Folder"_s));
        // Only the first answer changes the preferences. The repeated folder and the cancelled
        // dialog hand nothing to the engine.
        QCOMPARE(shell_->model->applied.size(), size_t(1));
        // The focus goes back after each dialog, the cancelled one too.
        QCOMPARE(activation.returned, (std::vector<AppActivation::Window>(3, 0x2a00007)));
    }

    void sigtermShutsTheModelDownThenExitsZero()
    {
        launch();
        std::optional<int> status;
        delegate_->exitProcess = [&](int code) {
            // Checked inside the exit callback, because the order matters: the model has to be
            // shut down before the process ends.
            QCOMPARE(shell_->journal.lines.last(), u"model.shutdown"_s);
            status = code;
        };
        delegate_->terminateFromSignal();
        QCOMPARE(status, 0);
        delegate_->willTerminate();
        // One shutdown comes from the signal and one from willTerminate(), so a model has to
        // accept being shut down twice.
        QCOMPARE(shell_->journal.count(u"model.shutdown"_s), 2);
    }
};

VIREKO_TEST(AppDelegateTest)
#include "AppDelegateTest.moc"
