// What the application delegate asks of the login entry that starts the program with the desktop session.
#pragma once

#include <QString>
#include <optional>

namespace vireko {

// Starting with the desktop session.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual bool isEnabled() const = 0;
    // Nothing on success, else the reason the system gave.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
};

}  // namespace vireko
