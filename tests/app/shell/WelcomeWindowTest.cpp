// The welcome window offscreen: texts per display style, the usage-sharing row, the refit that keeps the
// top edge, the shown mark, the tried-shelf check, handing the focus back, its window buttons, its dark
// colours and the changes that move with a spring.
#include "app/shell/WelcomeWindow.h"
#include "core/model/WelcomeText.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

namespace {

// Stands in for the window system: a test sets who is in front, and the fake records what the
// welcome window asks for.
class FakeActivation : public AppActivation {
public:
    bool active = false;
    std::optional<Window> front;
    QList<Window> returned;
    int activated = 0;
    bool isActive() const override { return active; }
    // While our own application is active there is no foreign window to report, even if front is
    // set.
    std::optional<Window> frontmost() override { return active ? std::nullopt : front; }
    // Shows the window without asking for real focus, so the tests do not depend on a window
    // manager.
    void activate(QWidget* window) override
    {
        ++activated;
        window->show();
    }
    void returnTo(Window window) override { returned << window; }
};

// Finds hidden buttons too, so a result does not mean the button can be seen; callers check
// isVisible() for that. Returns null when no text matches exactly.
QPushButton* button(QWidget* window, const QString& text)
{
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Looks for a part of the text, with case mattering. isVisibleTo() ignores whether the window
// itself is shown, so this also works before present().
bool showsText(QWidget* window, const QString& text)
{
    for (auto* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window) && l->text().contains(text)) return true;
    return false;
}

}  // namespace

class WelcomeWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_ and so destroyed before it, while the folder of its file still exists.
    std::unique_ptr<UserDefaults> defaults_;
    FakeActivation activation_;
    Preferences prefs_;
    // Every write in order, so a test can check both the value and that it was stored just once.
    QList<Preferences> stored_;

    // The window gets references to *defaults_ and activation_ and a hook that captures this, so
    // it must not outlive the test function: init() replaces the defaults before the next one.
    // found says whether Claude Code counts as set up at the start.
    std::unique_ptr<WelcomeWindow> make(bool telemetry, bool found = true)
    {
        WelcomeWindow::Hooks hooks;
        hooks.prefs = [this] { return prefs_; };
        // Updates prefs_ as well as the record, so the window reads back what it has just stored.
        hooks.storePrefs = [this](const Preferences& p) {
            prefs_ = p;
            stored_ << p;
        };
        hooks.telemetryConfigured = telemetry;
        return std::make_unique<WelcomeWindow>(hooks, *defaults_, activation_, found);
    }

private Q_SLOTS:
    void init()
    {
        // A new folder gives an empty defaults file, so a shown mark written by one test does not
        // reach the next.
        dir_ = std::make_unique<QTemporaryDir>();
        defaults_ = std::make_unique<UserDefaults>(dir_->filePath(QStringLiteral("defaults.json")));
        activation_ = FakeActivation();
        prefs_ = Preferences();
        stored_.clear();
    }

    void placeFollowsTheDisplayStyle()
    {
        prefs_.displayStyle = DisplayStyleChoice::pill(PillSide::right);
        auto window = make(false);
        auto* title = window->findChild<QLabel*>(QStringLiteral("tryTitle"));
        QCOMPARE(title->text(), QStringLiteral("Move your pointer to the pill on the right edge"));
        // Changing the preferences does not touch the title by itself; refresh() reads them again
        // through the hook.
        prefs_.displayStyle = DisplayStyleChoice::notch();
        window->refresh();
        QCOMPARE(title->text(), QStringLiteral("Move your pointer to the top of the screen"));
    }

    void shareRowOnlyWithTelemetry()
    {
        auto without = make(false);
        QVERIFY(!without->findChild<QWidget*>(QStringLiteral("shareSection")));
        // Without the share section the steps are 176 high and with it 252, so the section
        // accounts for 76.
        QCOMPARE(without->findChild<QWidget*>(QStringLiteral("steps"))->height(), 176);
        QVERIFY(!button(without.get(), "Share"));

        auto with = make(true);
        // The positions compared below are settled once the window has been shown and laid out.
        with->present();
        QVERIFY(with->findChild<QWidget*>(QStringLiteral("shareSection")));
        QCOMPARE(with->findChild<QWidget*>(QStringLiteral("steps"))->height(), 252);
        // The settings hint sits under the last section either way.
        const auto* hint = with->findChild<QLabel*>(QStringLiteral("settingsHint"));
        QVERIFY(hint->geometry().top() >
                with->findChild<QWidget*>(QStringLiteral("shareSection"))->geometry().bottom());
    }

    void shareAnswers_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("shareUsage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("share") << "Share" << true << "Sharing";
        // The text search respects case, so "Sharing" from the row above would not be found in
        // "Not sharing". The two answers cannot be mistaken for each other.
        QTest::newRow("not now") << "Not now" << false << "Not sharing";
    }
    void shareAnswers()
    {
        QFETCH(QString, press);
        QFETCH(bool, shareUsage);
        QFETCH(QString, shown);
        // The buttons are offered whatever the setting holds.
        prefs_.shareUsage = !shareUsage;
        auto window = make(true);
        window->present();
        QVERIFY(button(window.get(), press)->isVisible());
        button(window.get(), press)->click();
        QCOMPARE(stored_.size(), 1);
        // The setting began as the opposite, so this passes only if the press really changed it.
        QCOMPARE(stored_.last().shareUsage, shareUsage);
        QCOMPARE(window->shareAnswer(), std::optional<bool>(shareUsage));
        // The answered buttons are hidden, not removed: button() must still find them for
        // isVisible() to be called.
        QVERIFY(!button(window.get(), "Share")->isVisible());
        QVERIFY(!button(window.get(), "Not now")->isVisible());
        QVERIFY(showsText(window.get(), shown));
    }

    void sessionWithoutX()
    {
        auto plain = make(false);
        QVERIFY(!plain->findChild<QLabel*>(QStringLiteral("withoutX")));
        // Built by hand because make() has no parameter for withoutX. storePrefs stays unset, as
        // nothing in this test changes a setting.
        WelcomeWindow::Hooks hooks;
        hooks.prefs = [this] { return prefs_; };
        hooks.withoutX = true;
        WelcomeWindow window(hooks, *defaults_, activation_, true);
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("withoutX")));
    }

    void loginSwitchWritesTheSetting()
    {
        auto window = make(false);
        auto* toggle = window->findChild<QAbstractButton*>(QStringLiteral("loginSwitch"));
        // Default preferences leave the switch off, so a single click must store true, and store
        // it once.
        QVERIFY(!toggle->isChecked());
        toggle->click();
        QCOMPARE(stored_.size(), 1);
        QVERIFY(stored_.last().launchAtLogin);
    }

    void refitKeepsTheTopEdge()
    {
        // Starts with Claude Code not found, so that setClaudeFound(true) changes the text and the
        // height.
        auto window = make(false, false);
        window->present();
        // Gives the window a known place after present(), so the top of 150 and the left of 100
        // are what the refit has to keep.
        window->move(100, 150);
        const QRect before = window->geometry();
        QVERIFY(showsText(window.get(), "Claude Code isn't set up yet"));
        // The wait below needs both conditions. A changed height alone could be a moment in
        // mid-movement, and an idle driver alone could be one that has not started yet.
        window->setClaudeFound(true);
        // The height moves with a spring; it ends where the content fits.
        QTRY_VERIFY_WITH_TIMEOUT(window->geometry().height() != before.height() &&
                                     !window->driver().isRunning(),
                                 30000);
        QCOMPARE(window->geometry().top(), before.top());
        QCOMPARE(window->geometry().left(), before.left());
        QCOMPARE(window->width(), 480);
        QVERIFY(showsText(window.get(), "Claude Code found on this computer"));
        QVERIFY(!showsText(window.get(), "Claude Code isn't set up yet"));
        // The content fits: nothing is cut at the bottom.
        QVERIFY(window->layout()->totalSizeHint().height() <= window->height());
    }

    void shownMarkAtEveryShow()
    {
        QVERIFY(WelcomeWindow::isDue(*defaults_));
        // Creating the window must not count as showing it, or a window that was never presented
        // would use up the welcome.
        auto window = make(false);
        QVERIFY(WelcomeWindow::isDue(*defaults_));  // made, not shown yet
        window->present();
        QVERIFY(!WelcomeWindow::isDue(*defaults_));
        // Taking the mark away while the window is open shows that present() writes it again, not
        // just the first time.
        defaults_->remove(QStringLiteral("shownWelcome"));
        window->present();
        QCOMPARE(defaults_->value(QStringLiteral("shownWelcome")), std::optional<DefaultsValue>(true));
        // One activation for each present(), including the one on a window that was already
        // visible.
        QCOMPARE(activation_.activated, 2);
    }

    void triedShelf()
    {
        auto window = make(false);
        auto* symbol = window->findChild<QWidget*>(QStringLiteral("trySymbol"));
        // The symbol is read through a property, so the test does not depend on how it is painted.
        QCOMPARE(symbol->property("symbol").toString(), QStringLiteral("circle.dashed"));
        // nullopt means that the shelf is open on no screen, which is no try. Any screen number
        // counts as one, and closing the shelf afterwards does not take it back.
        window->openScreenChanged(std::nullopt);
        QVERIFY(!window->triedShelf());
        window->openScreenChanged(7);
        QVERIFY(window->triedShelf());
        QCOMPARE(symbol->property("symbol").toString(), QStringLiteral("checkmark.circle.fill"));
        window->openScreenChanged(std::nullopt);
        QVERIFY(window->triedShelf());
    }

    void onlyAClosingButton_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }
    void onlyAClosingButton()
    {
        QFETCH(bool, escape);
        auto window = make(false);
        // No title bar of the window manager's, so none of its iconify and maximise buttons.
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        window->present();
        auto* close = window->findChild<QAbstractButton*>(QStringLiteral("closeButton"));
        QVERIFY(close && close->isVisible());
        // Places the button in the top right corner: at a width of 480 its right edge must lie
        // beyond 440, and its top above 30.
        QVERIFY(close->geometry().right() > window->width() - 40 && close->geometry().top() < 30);
        int closes = 0;
        // Both ways of closing must report exactly once and leave the window hidden.
        window->onClose = [&] { ++closes; };
        if (escape)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            close->click();
        QCOMPARE(closes, 1);
        QVERIFY(!window->isVisible());
    }

    void aDarkDesktopGivesADarkPage()
    {
        const QPalette light = QApplication::palette();
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard restores the
        // palette even then, so the tests that follow are not left with a dark desktop.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        auto window = make(false);
        // The page has colours of its own, and the desktop's palette just decides between light
        // and dark. The dark page is 32, not the 40 set above, and its text is white at alpha 140,
        // not 230.
        QCOMPARE(window->palette().color(QPalette::Window), QColor(237, 237, 237));
        QLabel* summary = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == WelcomeText::summary) summary = label;
        QVERIFY(summary);
        // Light and dark text share the alpha of 140; black turns to white.
        QCOMPARE(summary->palette().color(QPalette::WindowText), QColor(0, 0, 0, 140));
        // The desktop turns dark while the window is open: the page follows.
        QApplication::setPalette(dark);
        QCOMPARE(window->palette().color(QPalette::Window), QColor(32, 32, 32));
        QCOMPARE(summary->palette().color(QPalette::WindowText), QColor(255, 255, 255, 140));
        // Made on a dark desktop, it is dark from the start.
        auto second = make(false);
        QCOMPARE(second->palette().color(QPalette::Window), QColor(32, 32, 32));
    }

    void changesMoveWithTheWelcomeSpring()
    {
        auto window = make(true);
        // Time stands still until advance() is called, so the animation can be checked at chosen
        // moments without waiting. It is installed before present(), ahead of the first change
        // that could move.
        ManualTimeline time;
        window->useTimeline(time);
        window->present();
        auto* symbol = window->findChild<QWidget*>(QStringLiteral("trySymbol"));
        window->openScreenChanged(3);
        window->driver().tick();
        // The new symbol is set at once and its progress alone follows the spring. With no time
        // passed, the progress is still below one half.
        QCOMPARE(symbol->property("symbol").toString(), QStringLiteral("checkmark.circle.fill"));
        QVERIFY(symbol->property("progress").toDouble() < 0.5);
        // After 0.1 s the spring is under way but not finished. After 3 s more it must rest at
        // exactly 1.0, not merely close to it.
        time.advance(0.1);
        window->driver().tick();
        const double part = symbol->property("progress").toDouble();
        QVERIFY(part > 0 && part < 1);
        time.advance(3);
        window->driver().tick();
        QCOMPARE(symbol->property("progress").toDouble(), 1.0);

        button(window.get(), "Share")->click();
        auto* result = window->findChild<QLabel*>(QStringLiteral("shareResult"));
        // The answer counts as visible from the start, while an opacity effect fades it in.
        QVERIFY(result->isVisible());
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(result->graphicsEffect());
        QVERIFY(fade);
        window->driver().tick();
        QVERIFY(fade->opacity() < 0.5);
        time.advance(3);
        window->driver().tick();
        // When the fade ends, the effect is taken off the label. Qt deletes an effect its widget
        // drops, so fade must not be used after this tick; the label is asked instead.
        QVERIFY(!result->graphicsEffect());
    }

    void focusGoesBack_data()
    {
        QTest::addColumn<bool>("activeAtShow");
        QTest::addColumn<QList<quint32>>("returned");
        // The window in front at the time of present() is to be handed back on closing. When ours
        // was in front, there is nothing to hand back.
        QTest::newRow("another application was in front") << false << QList<quint32>{77};
        QTest::newRow("ours was in front") << true << QList<quint32>{};
    }
    void focusGoesBack()
    {
        QFETCH(bool, activeAtShow);
        QFETCH(QList<quint32>, returned);
        // Set before present(), where the window finds out who is in front. front is 77 in both
        // rows, so active alone decides the outcome.
        activation_.active = activeAtShow;
        activation_.front = 77;
        auto window = make(false);
        int closed = 0;
        window->onClose = [&] { ++closed; };
        window->present();
        QVERIFY(window->isVisible());
        button(window.get(), "Done")->click();
        QCOMPARE(closed, 1);
        QVERIFY(!window->isVisible());
        QCOMPARE(activation_.returned, returned);
        // Remembered once: a second close hands nothing back.
        window->present();
        // Closes without the button, by close() itself. With another application in front, each
        // present() and close pair hands 77 back once, which makes 2 in total; with ours in front
        // the list stays empty.
        window->close();
        QCOMPARE(activation_.returned.size(), activeAtShow ? 0 : 2);
    }
};

VIREKO_TEST(WelcomeWindowTest)
#include "WelcomeWindowTest.moc"
