// A settings object on its own store in a temporary folder, with the adapter the panes watch.
#pragma once

#include "app/services/UpdateService.h"
#include "app/settings/SettingsAdapter.h"
#include "core/model/UserDefaults.h"
#include "core/settings/AppSettings.h"

#include <QTemporaryDir>
#include <memory>

namespace vireko::test {

struct SettingsFixture {
    explicit SettingsFixture(const QString& name)
        : defaults(dir.filePath(name + QStringLiteral(".json"))), settings(defaults), adapter(settings)
    {
    }
    // What the store holds under a key now, read back from the file.
    std::optional<DefaultsValue> stored(const QString& key) const
    {
        return UserDefaults(defaults.path()).value(key);
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    AppSettings settings;
    SettingsAdapter adapter;
};

class CountingUpdates final : public UpdateService {
public:
    void checkIfDue(bool) override {}
    void checkNow() override { ++checks; }
    void showWaiting() override {}
    std::optional<UpdateReminder> reminder() const override { return std::nullopt; }
    int checks = 0;
};

}  // namespace vireko::test
