// Stand-ins for subsystems that are not part of the program yet: each does nothing visible, so the
// start-up order runs whole and the real subsystem replaces its stand-in in ShellParts::standard().
#pragma once

#include "app/shell/ShellServices.h"

namespace vireko::placeholder {

class Panels final : public PanelService {
public:
    void syncPanels() override {}
    void applyDisplayStyle(const DisplayStyleChoice&) override {}
    void setCompareKey(qint64) override {}
    void scheduleSettle() override {}
    std::optional<Rect> openDrawerFrame(quint32) const override { return std::nullopt; }
};

class Hover final : public HoverService {
public:
    void start() override {}
    void suspend() override {}
    void tick() override {}
    void hotkeyPressed() override {}
    void displaysChanged() override {}
    void updateKeyPanel() override {}
    void peekTapped(quint32) override {}
};

}  // namespace vireko::placeholder
