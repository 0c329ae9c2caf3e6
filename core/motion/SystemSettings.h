// The desktop's accessibility settings that motion and colours follow, read through a small interface so
// that the application can answer from the desktop and tests from fixed values.
#pragma once

#include <atomic>

namespace vireko {

class SystemSettings {
public:
    virtual ~SystemSettings() = default;
    virtual bool reduceMotion() const = 0;
    virtual bool increaseContrast() const = 0;
};

// Answers with values set by its owner; safe to change from another thread while being read.
class FixedSystemSettings final : public SystemSettings {
public:
    explicit FixedSystemSettings(bool reduceMotion = false, bool increaseContrast = false)
        : reduceMotion_(reduceMotion), increaseContrast_(increaseContrast)
    {
    }
    bool reduceMotion() const override { return reduceMotion_; }
    bool increaseContrast() const override { return increaseContrast_; }
    void setReduceMotion(bool on) { reduceMotion_ = on; }
    void setIncreaseContrast(bool on) { increaseContrast_ = on; }

private:
    std::atomic<bool> reduceMotion_;
    std::atomic<bool> increaseContrast_;
};

}  // namespace vireko
