// Follows whether a compositing manager runs: the owner of _NET_WM_CM_S<screen>, watched through XFixes
// selection events, so that a compositor that goes away or arrives while we run is noticed at once.
#pragma once

#include "app/platform/XcbConnection.h"

#include <QObject>

namespace vireko {

class CompositorWatcher final : public QObject {
    Q_OBJECT
public:
    // Without a connection (offscreen, Wayland) it reports a compositor, which is what those platforms do.
    explicit CompositorWatcher(XcbConnection* x, QObject* parent = nullptr);
    ~CompositorWatcher() override;

    bool running() const { return running_; }

Q_SIGNALS:
    void runningChanged(bool running);

private:
    void recheck();

    XcbConnection* x_;
    bool running_ = true;
    XcbConnection::Subscription selection_;
};

}  // namespace vireko
