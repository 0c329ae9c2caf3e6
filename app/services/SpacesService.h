// What the application delegate asks of the watcher of the current desktop (workspace).
#pragma once

#include <functional>

namespace vireko {

// Reports a change of the current desktop (workspace).
class SpacesService {
public:
    virtual ~SpacesService() = default;
    virtual void start(std::function<void()> onChange) = 0;
};

}  // namespace vireko
