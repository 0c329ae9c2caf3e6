// A private X server for tests: Xvfb on a free display (it picks one and tells us through -displayfd),
// optionally a window manager (openbox) and a compositor (xcompmgr), all stopped by pid at the end;
// keys and the pointer are driven with XTest.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>
#include <QByteArray>
#include <QSize>
#include <QString>
#include <vector>

namespace vireko::test {

class XvfbServer {
public:
    struct Options {
        QSize size{1280, 800};
        bool windowManager = false;  // openbox: stacking, focus, _NET_ACTIVE_WINDOW
        bool compositor = false;     // xcompmgr: translucency
    };

    explicit XvfbServer(Options options);
    XvfbServer() : XvfbServer(Options{}) {}
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether everything asked for runs. When not, `missing()` tells whether a program is not installed
    // (the test skips) or whether it failed to start (the test fails).
    bool running() const { return error_.isEmpty(); }
    bool missing() const { return missing_; }
    const QString& error() const { return error_; }

    // ":N", for DISPLAY or xcb_connect.
    const QByteArray& display() const { return display_; }
    // The fixture's own connection, which sends the XTest input.
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const;

    // X key codes (evdev + 8): 37 Control_L, 64 Alt_L, 50 Shift_L, 133 Super_L, 65 space, 77 Num_Lock.
    void press(xcb_keycode_t key);
    void release(xcb_keycode_t key);
    // Presses the keys in order, then releases them in reverse.
    void tap(std::initializer_list<xcb_keycode_t> keys);
    void movePointer(int x, int y);
    void button(int button, bool down);
    // Returns once the server has handled everything this fixture sent.
    void sync();

    // Ends the compositor (xcompmgr) while the server runs and waits until its selection is free; false
    // when none runs or the selection stays owned.
    bool stopCompositor();
    // Starts xcompmgr (again) and waits until it owns its selection; false when it does not.
    bool startCompositor();

private:
    void start(const Options& options);
    pid_t spawn(const QString& program, const QStringList& arguments, const QByteArray& display);
    bool waitFor(const char* selectionOrProperty, bool selection);
    // Waits until the selection has an owner (or has none), generously: the machine may be loaded.
    bool waitForOwner(const char* selection, bool owned);
    bool waitForManaged();
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0);
    void fail(const QString& message, bool missing);

    QByteArray display_;
    QString error_;
    bool missing_ = false;
    std::vector<pid_t> children_;  // Xvfb first
    pid_t compositor_ = 0;
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace vireko::test

// Skips when a program is not installed, fails when it is but does not start.
#define VIREKO_REQUIRE_X(server)                                         \
    do {                                                                 \
        if (!(server).running()) {                                       \
            if ((server).missing()) QSKIP(qPrintable((server).error())); \
            QFAIL(qPrintable((server).error()));                         \
        }                                                                \
    } while (false)
