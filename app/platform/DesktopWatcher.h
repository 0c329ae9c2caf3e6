// Reports a change of the current desktop (workspace) from _NET_CURRENT_DESKTOP on the root window.
#pragma once

#include "app/platform/XcbConnection.h"
#include "app/services/SpacesService.h"

#include <QObject>
#include <cstdint>
#include <optional>

namespace vireko {

class DesktopWatcher final : public QObject, public SpacesService {
    Q_OBJECT
public:
    explicit DesktopWatcher(XcbConnection* x);
    ~DesktopWatcher() override;
    // Watches from now to the end; without X nothing is reported.
    void start(std::function<void()> onChange) override;

private:
    std::optional<std::uint32_t> currentDesktop() const;

    XcbConnection* x_;
    std::optional<std::uint32_t> desktop_;
    std::function<void()> onChange_;
    XcbConnection::Subscription property_;
};

}  // namespace vireko
