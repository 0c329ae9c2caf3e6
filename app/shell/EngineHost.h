// The capture engine run for the shell until the shelf model takes it over: starts it, hands it every
// settings change (a new engine when its folders change), and stops it at shutdown, which writes the store.
#pragma once

#include "app/shell/ShellServices.h"
#include "core/engine/Engine.h"
#include "core/model/Env.h"

#include <QObject>
#include <memory>

namespace vireko {

class EngineHost final : public ShelfModelService {
public:
    EngineHost(AppSettings& settings, Env::Environment env);
    ~EngineHost() override;

    void setCommands(ShellCommands commands) override { commands_ = std::move(commands); }
    ShellCommands commands() const override { return commands_; }
    void setCallbacks(ShelfCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void applyPreferences(const Preferences& now, const Preferences& old) override;
    void startEngine() override;
    void shutdown() override;
    bool hasOpenScreen() const override { return false; }
    int newCount() const override;
    void hide(const QStringList& ids) override;
    QJsonObject testState() const override;

private:
    void makeEngine(const Preferences& prefs);

    AppSettings& settings_;
    Env::Environment env_;
    ShellCommands commands_;
    ShelfCallbacks callbacks_;
    // Deliveries from the engine are queued on this object, so none runs once the host is gone.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<Engine> engine_;
    Snapshot snapshot_;
    bool claudeFound_ = false;
    int publishes_ = 0;
};

}  // namespace vireko
