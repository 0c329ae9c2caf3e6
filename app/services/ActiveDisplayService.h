// What the application delegate asks of the watcher of the display the user works on.
#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

namespace vireko {

class ActiveDisplayService {
public:
    virtual ~ActiveDisplayService() = default;
    virtual void start(bool activeDisplayOnly) = 0;
    virtual void evaluate() = 0;
    // The display the user works on changed (none: not known).
    std::function<void(std::optional<quint32>)> onChange;
};

}  // namespace vireko
