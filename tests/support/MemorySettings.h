// Preferences held in memory for the shelf model under test, reporting each write.
#pragma once

#include "core/shelf/ShelfPorts.h"

#include <functional>

namespace vireko {

class MemorySettings final : public SettingsPort {
public:
    explicit MemorySettings(Preferences prefs = {}) : prefs_(std::move(prefs)) {}
    Preferences prefs() const override { return prefs_; }
    void setPrefs(const Preferences& prefs) override
    {
        if (prefs == prefs_) return;
        const Preferences before = prefs_;
        prefs_ = prefs;
        if (onChange) onChange(prefs_, before);
    }
    std::function<void(const Preferences& now, const Preferences& before)> onChange;

private:
    Preferences prefs_;
};

}  // namespace vireko
