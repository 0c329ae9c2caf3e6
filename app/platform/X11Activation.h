// Activation through the window manager (EWMH) on our own X connection.
#pragma once

#include "app/platform/AppActivation.h"

namespace vireko {

class X11Activation : public AppActivation {
public:
    // Without a connection only Qt's own activation is used and nothing is remembered.
    explicit X11Activation(XcbConnection* connection) : connection_(connection) {}

    bool isActive() const override;
    std::optional<Window> frontmost() override;
    void activate(QWidget* window) override;
    void returnTo(Window window) override;

private:
    XcbConnection* connection_;
};

}  // namespace vireko
