// The delegate's one global hot key: made anew for every combination the settings hold, the old one released
// first, and what went wrong shown under the shortcut setting.
#pragma once

#include "app/platform/GlobalHotKey.h"
#include "app/shell/ShellServices.h"

#include <functional>
#include <memory>

namespace vireko {

class XcbConnection;

class HotKeyRegistration : public HotKeyService {
public:
    // `connection` may be null (no X server): every registration then reports the shortcut unavailable.
    HotKeyRegistration(AppSettings& settings, std::function<void()> pressed, XcbConnection* connection);
    ~HotKeyRegistration() override;

    void registerHotKey(qint64 keyCode, qint64 modifiers) override;
    const GlobalHotKey* current() const { return hotKey_.get(); }

private:
    AppSettings& settings_;
    std::function<void()> pressed_;
    XcbConnection* connection_;
    std::unique_ptr<GlobalHotKey> hotKey_;
};

}  // namespace vireko
