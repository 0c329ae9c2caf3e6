// The real vireko program under a private X server (openbox, optionally xcompmgr) in a private home, driven
// as a user drives it: XTest pointer and keys, never a method call. Outcomes are read from the test-only
// state query, the store's files and the screen's pixels. Waits are for states, with generous limits.
#pragma once

#include "tests/support/ProgramHome.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/XvfbServer.h"

#include <xcb/xcb.h>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace vireko::test {

class RoadRig {
public:
    struct Options {
        XvfbServer::Options server{.size = {1280, 800}, .windowManager = true, .compositor = true};
        // Extra environment for the program (QT_SCALE_FACTOR and the like).
        QProcessEnvironment extraEnvironment;
    };

    explicit RoadRig(Options options);
    RoadRig() : RoadRig(Options{}) {}
    ~RoadRig();
    RoadRig(const RoadRig&) = delete;
    RoadRig& operator=(const RoadRig&) = delete;

    XvfbServer& server() { return *server_; }
    const ProgramHome& home() const { return home_; }
    QProcess& process() { return program_.process(); }

    // Starts the program and waits until its engine runs. False with `error()` set when it does not.
    bool start();
    // SIGTERM, then waits for the exit; true when it exited with 0.
    bool stop();
    const QString& error() const { return program_.error(); }

    // The test-only questions (see RunningProgram).
    QJsonObject state() const { return program_.state(); }
    QByteArray request(const QByteArray& name, const QByteArray& argument = {}) const
    {
        return program_.request(name, argument);
    }
    bool waitFor(const RunningProgram::Condition& done, double seconds = 30) const
    {
        return program_.waitFor(done, seconds);
    }
    bool holds(const RunningProgram::Condition& kept, double seconds = 1.5) const
    {
        return program_.holds(kept, seconds);
    }
    QString addImage(const QString& name, int size = 64, int seed = 7,
                     const QString& session = QStringLiteral("session-1"))
    {
        return program_.addImage(name, size, seed, session);
    }

    // Pointer and keys through XTest; each returns once the server has handled it.
    void moveTo(int x, int y);
    void click(int x, int y, int button = 1);
    void press(int x, int y, int button = 1);
    void release(int x, int y, int button = 1);
    void tap(std::initializer_list<uint8_t> keys);
    // Rests the pointer on the top middle's hot zone and waits until a drawer is open.
    bool openByHover();
    // Moves the pointer far away and waits until no drawer is open.
    bool closeByLeaving();

    // A rectangle as the state gives it ([x, y, width, height] in Qt's global coordinates); empty when
    // absent.
    static QRect rect(const QJsonValue& value);
    // The frame of an item's tile in the open drawer; empty when it shows none.
    QRect tileFrame(const QString& id) const;
    // Waits until the open drawer shows the item's tile where it stays; its frame (empty when it never does).
    QRect waitForTile(const QString& id) const;
    // Waits until one of the open drawer's controls (state "controls": drawerFrame, undoButton, menuButton,
    // ...) shows.
    QRect waitForControl(const QString& name) const;
    // Waits until the open popup menu has a row with this title; the row's frame (empty when none came).
    QRect waitForMenuRow(const QString& title) const;
    // Waits until `read` gives the same non-empty rectangle on two polls in a row; empty when it never does.
    QRect waitForSettled(const std::function<QRect(const QJsonObject&)>& read) const;
    // Clicks (or presses and releases) the middle of a rectangle.
    void clickAt(const QRect& r, int button = 1);

    // A top-level window of the server as a person sees it: mapped, with its frame in root pixels.
    struct Window {
        xcb_window_t id = XCB_NONE;
        QRect frame;
        bool overrideRedirect = false;
    };
    // The root window's mapped children, bottom to top.
    std::vector<Window> mappedWindows() const;

    QImage screen() const;
    // Keeps a picture beside the test binary, for a person to look at.
    void keep(const QImage& image, const QString& name) const;

private:
    Options options_;
    QTemporaryDir dir_;
    std::unique_ptr<XvfbServer> server_;
    ProgramHome home_;
    RunningProgram program_;
};

}  // namespace vireko::test

// Skips when Xvfb or openbox is not installed, fails when they are but do not start.
#define VIREKO_ROAD_START(rig)                         \
    do {                                               \
        VIREKO_REQUIRE_X((rig).server());              \
        QVERIFY2((rig).start(), qPrintable((rig).error())); \
    } while (false)
