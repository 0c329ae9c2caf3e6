// The welcome window's controller: hooks into the settings, the build's dictionary and the agent's folder.
#include "app/shell/WelcomeController.h"

#include "app/platform/XcbConnection.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/engine/EngineConfig.h"
#include "core/model/InfoDictionary.h"
#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace vireko {

// Connects the welcome window to the settings, to the build's dictionary and to the file system.
// The constructor works out the projects folder, fills the window's hooks and creates the window,
// then starts the folder watch and follows the shelf's open screen. From then on folder changes
// reach the window through checkAgentFolder(), which also moves the watch when needed.
bool WelcomeController::telemetryConfigured()
{
    const InfoDictionary info = InfoDictionary::main();
    const auto host = info.string(InfoDictionary::telemetryHostKey);
    const auto key = info.string(InfoDictionary::telemetryKeyKey);
    return host && !host->isEmpty() && key && !key->isEmpty();
}

// The first step ticks when a shelf opens while the window shows; the projects folder is watched here.
WelcomeController::WelcomeController(ShelfModelService& model, AppSettings& settings,
                                     AppActivation& activation)
    : settings_(settings)
{
    // Set before the window is made and the watch begins, because both use it; later changes to
    // the settings do not move it.
    projects_ = EngineConfig::make(settings.prefs(), Env::process()).paths.projectsRoot();
    WelcomeWindow::Hooks hooks;
    hooks.prefs = [this] { return settings_.prefs(); };
    hooks.storePrefs = [this](const Preferences& prefs) { settings_.setPrefs(prefs); };
    hooks.telemetryConfigured = telemetryConfigured();
    hooks.withoutX = XcbConnection::application() == nullptr;
    if (const auto privacy = InfoDictionary::main().string(InfoDictionary::privacyKey))
        hooks.privacyUrl = QUrl(*privacy);
    window_ =
        std::make_unique<WelcomeWindow>(hooks, settings.defaults(), activation, QFileInfo::exists(projects_));
    // onClose is looked up when the window closes, so the owner may set it after construction.
    window_->onClose = [this] {
        if (onClose) onClose();
    };
    watchAgentFolder();
    if (ShelfModelAdapter* adapter = model.shelfAdapter())
        connect(adapter, &ShelfModelAdapter::openScreenChanged, this,
                [this, adapter] { window_->openScreenChanged(adapter->model().openScreen()); });
}

WelcomeController::~WelcomeController() = default;

void WelcomeController::show()
{
    window_->present();
}

void WelcomeController::close()
{
    window_->close();
}

void WelcomeController::watchAgentFolder()
{
    // Watches the nearest folder that exists on the way to the projects folder.
    QString folder = QFileInfo(projects_).absolutePath();
    // Climbs one level at a time: for /a/b/c/projects with only /a present it tries /a/b/c, then
    // /a/b, and stops at /a.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    if (!QFileInfo(folder).isDir()) return;
    watcher_ = new QFileSystemWatcher(this);
    watcher_->addPath(folder);
    if (QFileInfo(projects_).isDir()) watcher_->addPath(projects_);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &WelcomeController::checkAgentFolder);
}

void WelcomeController::checkAgentFolder()
{
    const bool found = QFileInfo::exists(projects_);
    window_->setClaudeFound(found);
    // One watched folder means the projects folder itself is not among them. Starting again moves
    // the watch closer: once /a/b appears, it is watched instead of /a.
    if (watcher_->directories().size() <= 1 || !found) {
        delete watcher_;
        watcher_ = nullptr;
        watchAgentFolder();
    }
}

}  // namespace vireko
