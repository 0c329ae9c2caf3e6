// Pictures of every settings pane for docs/shots, from a fixture of settings in a scratch folder.
#include "app/platform/AppActivation.h"
#include "app/settings/FoldersPane.h"
#include "app/settings/PaneView.h"
#include "app/settings/SettingsAdapter.h"
#include "app/settings/SettingsWindow.h"
#include "app/shots/ShotRegistry.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QScrollBar>
#include <QThreadPool>

using namespace Qt::StringLiterals;
using vireko::shots::ShotContext;

namespace vireko {

namespace {

class StillActivation final : public AppActivation {
public:
    bool isActive() const override { return true; }
    std::optional<Window> frontmost() override { return std::nullopt; }
    void activate(QWidget*) override {}
    void returnTo(Window) override {}
};

// With no reminder to report and every check a no-op, the window is drawn as if no update were
// waiting.
class NoUpdates final : public UpdateService {
public:
    void checkIfDue(bool) override {}
    void checkNow() override {}
    void showWaiting() override {}
    std::optional<UpdateReminder> reminder() const override { return std::nullopt; }
};

// Fixed values keep the pictures the same from one build to the next.
InfoDictionary sampleInfo()
{
    return InfoDictionary(QJsonObject{
        {InfoDictionary::shortVersionKey, u"1.4.0"_s},
        {InfoDictionary::buildKey, u"56"_s},
        {InfoDictionary::copyrightKey, u"Copyright © 2026 Vireko"_s},
        {InfoDictionary::websiteKey, u"https://vireko.example"_s},
        {InfoDictionary::changelogKey, u"https://vireko.example/changelog"_s},
        {InfoDictionary::feedbackKey, u"feedback@vireko.example"_s},
        {InfoDictionary::telemetryHostKey, u"https://telemetry.vireko.example"_s},
        {InfoDictionary::telemetryKeyKey, u"sample-token"_s},
        {InfoDictionary::privacyKey, u"https://vireko.example/privacy"_s},
    });
}

// `setup` gets the settings and the pane's folder, and can create files there for the settings to
// point at.
template <typename Setup>
QImage render(const ShotContext& context, SettingsPane pane, Setup&& setup, bool scrolledToEnd = false)
{
    const QString dir = context.scratch + u"/settings-"_s + rawValue(pane);
    QDir().mkpath(dir);
    // Each of these locals is passed to the next, down to the window; as they are destroyed in
    // reverse order, the window goes first and the defaults last.
    UserDefaults defaults(dir + u"/defaults.json"_s);
    // The window's constructor is given no pane, so the choice has to be in the defaults before
    // the window is built.
    defaults.set(SettingsNavigation::paneKey, DefaultsValue(rawValue(pane)));
    AppSettings settings(defaults);
    SettingsAdapter adapter(settings);
    // The second display starts at x = 1512, right where the first ends. The first has 3024 × 1964
    // pixels for 1512 × 982 points, a scale of 2; the second gives no pixel size.
    settings.setDisplays(
        {DisplayInfo{u"A1"_s, u"Built-in Display"_s, Rect(0, 0, 1512, 982), PixelSize{3024, 1964}},
         DisplayInfo{u"B2"_s, u"DELL U2723QE"_s, Rect(1512, 0, 2560, 1440), std::nullopt}});
    // Runs before the window exists, so the panes are built from the finished settings.
    setup(settings, dir);
    StillActivation activation;
    NoUpdates updates;
    SettingsWindow window(adapter, updates, activation, sampleInfo());
    window.setAttribute(Qt::WA_DontShowOnScreen);
    // The qualified name calls the base class's show() directly, passing by any show() that
    // SettingsWindow has of its own.
    window.QWidget::show();
    // The folder statuses are read off the GUI thread; wait for them so the picture shows them.
    for (int i = 0; i < 3; ++i) {
        // Waiting alone isn't enough: processEvents() then delivers what the finished checks
        // posted to this thread. The rounds repeat because handling those events may start further
        // checks.
        FolderRow::checks().waitForDone();
        QApplication::processEvents();
    }
    if (scrolledToEnd) {
        // Read after the events are handled, since the bar's maximum depends on the laid-out form.
        QScrollBar* bar = window.paneView()->form()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    QImage image = window.grab().toImage();
    window.hide();
    return image;
}

void none(AppSettings&, const QString&)
{
}

}  // namespace

VIREKO_SHOT("settings-general", [](const ShotContext& c) { return render(c, SettingsPane::general, none); });
VIREKO_SHOT("settings-displays",
            [](const ShotContext& c) { return render(c, SettingsPane::displays, none); });
VIREKO_SHOT("settings-displays-pill", [](const ShotContext& c) {
    return render(c, SettingsPane::displays, [](AppSettings& s, const QString&) {
        s.edit([](Preferences& p) { p.displayStyle = DisplayStyleChoice::pill(PillSide::left); });
    });
});
VIREKO_SHOT("settings-shelf", [](const ShotContext& c) { return render(c, SettingsPane::shelf, none); });
VIREKO_SHOT("settings-shelf-history", [](const ShotContext& c) {
    // The final `true` scrolls to the end of the form, to show the part of the pane that lies
    // below the fold.
    return render(
        c, SettingsPane::shelf,
        [](AppSettings& s, const QString&) { s.edit([](Preferences& p) { p.compareKeyCode = 96; }); }, true);
});
VIREKO_SHOT("settings-shelf-pill", [](const ShotContext& c) {
    return render(c, SettingsPane::shelf, [](AppSettings& s, const QString&) {
        s.edit([](Preferences& p) {
            p.displayStyle = DisplayStyleChoice::pill(PillSide::bottom);
            p.compareVersions = false;
        });
    });
});
VIREKO_SHOT("settings-files", [](const ShotContext& c) {
    return render(c, SettingsPane::files, [](AppSettings& s, const QString&) {
        s.edit([](Preferences& p) {
            p.extraExtensions = {u"md"_s, u"csv"_s};
            p.fileKinds.erase(ShelfItemKind::audio);
        });
    });
});
VIREKO_SHOT("settings-folders", [](const ShotContext& c) {
    return render(c, SettingsPane::folders, [](AppSettings& s, const QString& dir) {
        // Only these two folders are created. `missing-scratch` and `gone`, named below, don't
        // exist, so the picture holds both found and missing folders.
        QDir().mkpath(dir + u"/claude/projects"_s);
        QDir().mkpath(dir + u"/designs"_s);
        s.edit([&](Preferences& p) {
            p.claudeHome = dir + u"/claude"_s;
            p.scratchRoot = dir + u"/missing-scratch"_s;
            p.watchedFolders = {dir + u"/designs"_s, dir + u"/gone"_s};
        });
        // The notice is set by hand, after the edit that changes the scratch root.
        s.setScratchNotice(AppSettings::scratchRefused);
    });
});
VIREKO_SHOT("settings-about", [](const ShotContext& c) { return render(c, SettingsPane::about, none); });

}  // namespace vireko
