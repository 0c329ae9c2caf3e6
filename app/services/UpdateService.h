// What the application delegate and the settings window ask of the updater.
#pragma once

#include "core/update/UpdateReminder.h"

#include <functional>
#include <optional>

namespace vireko {

class UpdateService {
public:
    virtual ~UpdateService() = default;
    virtual void checkIfDue(bool enabled) = 0;
    virtual void checkNow() = 0;
    virtual void showWaiting() = 0;
    virtual std::optional<UpdateReminder> reminder() const = 0;
    std::function<void()> onReminderChanged;
    // A check ended (or was cancelled), or a manual check opened the website instead.
    std::function<void()> onChecked;
};

}  // namespace vireko
