// Reports any change of the screens while we run: a screen added or removed, the primary screen changed,
// a screen's geometry or work area changed (a resolution change, a dock or panel reserving an edge through
// its struts, which the window manager publishes as _NET_WORKAREA). A burst of changes is reported once,
// from the event loop.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QScreen;

namespace vireko {

class ScreenWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ScreenWatcher(std::function<void()> onChange, QObject* parent = nullptr);

private:
    void follow(QScreen* screen);

    std::function<void()> onChange_;
    QTimer coalesce_;
};

}  // namespace vireko
