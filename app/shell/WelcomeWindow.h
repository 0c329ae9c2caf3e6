// The first-run welcome window: greeting, whether the agent was found, three short steps (try the shelf,
// open at login, and, with telemetry configured, whether to share usage counts) and Done. Showing it marks
// the welcome as shown; closing it hands the focus back to the application the user came from.
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/FrameDriver.h"
#include "app/canvas/Timeline.h"
#include "app/platform/AppActivation.h"
#include "core/model/Preferences.h"
#include "core/model/UserDefaults.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace vireko {

class WelcomeClose;
class WelcomeSteps;

class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The settings as they are now, and a store of a changed copy (saved and routed like any change).
        std::function<Preferences()> prefs;
        std::function<void(const Preferences&)> storePrefs;
        // Whether the usage-sharing question is asked at all.
        bool telemetryConfigured = false;
        // Where the caption's "Details" link leads; no link without one.
        QUrl privacyUrl;
        // Whether a connected screen has a notch (never on the displays seen here).
        bool anyNotch = false;
        // A session without an X server (Wayland without XWayland): the shelf and the shortcut cannot work.
        bool withoutX = false;
    };

    WelcomeWindow(Hooks hooks, UserDefaults& defaults, AppActivation& activation, bool claudeFound,
                  QWidget* parent = nullptr);
    ~WelcomeWindow() override;

    // Due on a first run: while "shownWelcome" is not true.
    static bool isDue(const UserDefaults& defaults);

    // Marks the welcome as shown (every time), remembers the application in front when it is not ours,
    // and brings the window forward with no control focused.
    void present();
    // Resizes to the content, keeping the top edge where it is.
    void fit();
    // Reads the settings again (the first step's place, the login switch).
    void refresh();

    // Its changes move with the welcome spring on this clock; tests and pictures move time by hand.
    void useTimeline(Timeline& timeline);
    FrameDriver& driver() { return *driver_; }

    bool triedShelf() const;
    std::optional<bool> shareAnswer() const;

    // Runs first when the window closes.
    std::function<void()> onClose;

public Q_SLOTS:
    // The agent's projects folder came or went; the window refits after the change is drawn.
    void setClaudeFound(bool found);
    // The shelf's open display changed; any display counts as having tried the shelf.
    void openScreenChanged(std::optional<quint32> display);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page in the desktop's light or dark colours.
    void applyColours();
    void buildStatus();
    void frame();
    // The page's width and this height, the top edge where it is.
    void resizeKeepingTop(int height);
    // The share question's answer is stored, and comes in over the buttons with the welcome spring.
    void answer(bool share);

    Hooks hooks_;
    UserDefaults& defaults_;
    AppActivation& activation_;
    bool claudeFound_;
    std::optional<AppActivation::Window> previous_;

    QVBoxLayout* page_ = nullptr;
    QWidget* status_ = nullptr;
    int statusIndex_ = 0;
    WelcomeSteps* steps_ = nullptr;
    QPushButton* done_ = nullptr;
    WelcomeClose* closeButton_ = nullptr;

    std::unique_ptr<Timeline> ownTimeline_;
    std::unique_ptr<FrameDriver> driver_;
    std::unique_ptr<Animated> trySwap_;
    std::unique_ptr<Animated> answerSwap_;
    std::unique_ptr<Animated> height_;
};

}  // namespace vireko
