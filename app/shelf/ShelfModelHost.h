// The shelf model as the application delegate holds it: the adapter on the settings object, with the
// delegate's commands and callbacks passed through to the model.
#pragma once

#include "app/services/ShelfModelService.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/model/Env.h"

#include <memory>

namespace vireko {

class AppSettings;

class ShelfModelHost final : public ShelfModelService {
public:
    // How long the end of the program waits for files still moving to the trash.
    static constexpr int trashGraceMs = 5000;

    // The settings object behind the model's settings port.
    class Settings final : public SettingsPort {
    public:
        explicit Settings(AppSettings& settings) : settings_(settings) {}
        Preferences prefs() const override;
        void setPrefs(const Preferences& prefs) override;

    private:
        AppSettings& settings_;
    };

    ShelfModelHost(AppSettings& settings, Env::Environment env, double motionScale, ItemViewPorts items);
    ~ShelfModelHost() override;

    ShelfModelAdapter& adapter() { return *adapter_; }
    ShelfModel& model() { return adapter_->model(); }
    CompareController& compare() { return adapter_->compare(); }
    // What the delegate's callbacks are, as the model and its windows were given them.
    const ShelfCallbacks& callbacks() const { return callbacks_; }

    void setCommands(ShellCommands commands) override;
    ShellCommands commands() const override { return commands_; }
    void setCallbacks(ShelfCallbacks callbacks) override;
    void applyPreferences(const Preferences& now, const Preferences& old) override;
    void startEngine() override;
    void shutdown() override;
    bool hasOpenScreen() const override;
    int newCount() const override;
    void hide(const QStringList& ids) override;
    QJsonObject testState() const override;
    ShelfModelAdapter* shelfAdapter() override { return adapter_.get(); }

private:
    Settings settings_;
    Env::Environment env_;
    ShellCommands commands_;
    ShelfCallbacks callbacks_;
    std::unique_ptr<ShelfModelAdapter> adapter_;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace vireko
