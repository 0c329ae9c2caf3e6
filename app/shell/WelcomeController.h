// The welcome window as the delegate holds it: made hidden, shown (again on reopen), closed, and told when
// the agent's projects folder appears or a shelf opens.
#pragma once

#include "app/services/ShelfModelService.h"
#include "app/services/WelcomeService.h"
#include "app/shell/WelcomeWindow.h"

#include <QObject>
#include <memory>

class QFileSystemWatcher;

namespace vireko {

class AppSettings;

class WelcomeController : public QObject, public WelcomeService {
    Q_OBJECT
public:
    WelcomeController(ShelfModelService& model, AppSettings& settings, AppActivation& activation);
    ~WelcomeController() override;

    void show() override;
    void close() override;

    WelcomeWindow& window() { return *window_; }

    // Telemetry asks its question only when the build names a host and a key.
    static bool telemetryConfigured();

private:
    void watchAgentFolder();
    void checkAgentFolder();

    AppSettings& settings_;
    std::unique_ptr<WelcomeWindow> window_;
    // Stands in for the shelf model's own report of the projects folder.
    QFileSystemWatcher* watcher_ = nullptr;
    QString projects_;
};

}  // namespace vireko
