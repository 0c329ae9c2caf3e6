// What the application delegate asks of the welcome window shown on first run.
#pragma once

#include <functional>

namespace vireko {

class WelcomeService {
public:
    virtual ~WelcomeService() = default;
    virtual void show() = 0;
    virtual void close() = 0;
    std::function<void()> onClose;
};

}  // namespace vireko
