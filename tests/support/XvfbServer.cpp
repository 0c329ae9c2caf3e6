// The test X server: started by fork and exec so its pid is ours to stop, its display read from a pipe.
#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xtest.h>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace vireko::test {

namespace {

// Waits for a child to end, and kills it when it will not.
void stop(pid_t pid)
{
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

XvfbServer::XvfbServer(Options options)
{
    start(options);
}

void XvfbServer::start(const Options& options)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return fail(QStringLiteral("Xvfb is not installed"), true);
    QString wm, compositor;
    if (options.windowManager) {
        wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (wm.isEmpty()) return fail(QStringLiteral("openbox is not installed"), true);
    }
    if (options.compositor) {
        compositor = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (compositor.isEmpty()) return fail(QStringLiteral("xcompmgr is not installed"), true);
    }

    int fds[2];
    if (::pipe(fds) != 0) return fail(QStringLiteral("no pipe"), false);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const QString screen = QStringLiteral("%1x%2x24").arg(options.size.width()).arg(options.size.height());
    const pid_t server =
        spawn(xvfb,
              {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
               QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
               QStringLiteral("-ac"), QStringLiteral("-noreset")},
              {});
    ::close(fds[1]);
    if (server <= 0) {
        ::close(fds[0]);
        return fail(QStringLiteral("Xvfb did not start"), false);
    }
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!number.endsWith('\n') && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&p, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = ::read(fds[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, n);
    }
    ::close(fds[0]);
    if (!number.endsWith('\n')) return fail(QStringLiteral("Xvfb gave no display"), false);
    display_ = ':' + number.trimmed();

    connection_ = xcb_connect(display_.constData(), nullptr);
    if (xcb_connection_has_error(connection_))
        return fail(QStringLiteral("cannot connect to ") + display_, false);

    if (!wm.isEmpty()) {
        if (spawn(wm, {QStringLiteral("--sm-disable")}, display_) <= 0 ||
            !waitFor("_NET_SUPPORTING_WM_CHECK", false) || !waitForManaged())
            return fail(QStringLiteral("openbox did not start"), false);
    }
    if (!compositor.isEmpty() && !startCompositor()) return fail(QStringLiteral("xcompmgr did not start"), false);
}

bool XvfbServer::startCompositor()
{
    if (compositor_ > 0 || !connection_) return false;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (program.isEmpty()) return false;
    compositor_ = spawn(program, {}, display_);
    return compositor_ > 0 && waitForOwner("_NET_WM_CM_S0", true);
}

bool XvfbServer::stopCompositor()
{
    if (compositor_ <= 0) return false;
    stop(compositor_);
    std::erase(children_, compositor_);
    compositor_ = 0;
    return waitForOwner("_NET_WM_CM_S0", false);
}

bool XvfbServer::waitForOwner(const char* name, bool owned)
{
    const auto atomReply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atomReply) return false;
    const xcb_atom_t atom = atomReply->atom;
    std::free(atomReply);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
        auto* r = xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr);
        const bool has = r && r->owner != XCB_NONE;
        std::free(r);
        if (has == owned) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

XvfbServer::~XvfbServer()
{
    if (connection_) xcb_disconnect(connection_);
    // Window manager and compositor first, the server last.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        stop(*it);
}

void XvfbServer::fail(const QString& message, bool missing)
{
    error_ = message;
    missing_ = missing;
}

pid_t XvfbServer::spawn(const QString& program, const QStringList& arguments, const QByteArray& display)
{
    std::vector<QByteArray> args{program.toLocal8Bit()};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    if (!display.isEmpty()) env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server goes with the test, even when the test crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (devNull >= 0) ::close(devNull);
    if (pid < 0) return 0;
    children_.push_back(pid);
    return pid;
}

bool XvfbServer::waitFor(const char* name, bool selection)
{
    const auto atomReply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atomReply) return false;
    const xcb_atom_t atom = atomReply->atom;
    std::free(atomReply);
    // Waits for another program to come up: there is no event to wait on before it owns anything.
    for (int i = 0; i < 250; ++i) {
        bool ready = false;
        if (selection) {
            auto* r = xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom),
                                                    nullptr);
            ready = r && r->owner != XCB_NONE;
            std::free(r);
        } else {
            auto* r = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root(), atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            ready = r && xcb_get_property_value_length(r) == 4;
            std::free(r);
        }
        if (ready) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool XvfbServer::waitForManaged()
{
    // The window manager announces itself before it takes on windows: map a probe and wait until it is
    // in the client list.
    const xcb_window_t probe = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    auto* atomReply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 16, "_NET_CLIENT_LIST"), nullptr);
    const xcb_atom_t list = atomReply ? atomReply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atomReply);
    bool managed = false;
    for (int i = 0; i < 250 && !managed; ++i) {
        // A map made while it was still starting may have been missed: ask again now and then.
        if (i % 25 == 0) {
            xcb_unmap_window(connection_, probe);
            xcb_map_window(connection_, probe);
        }
        auto* r = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root(), list, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (r) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
            const int n = xcb_get_property_value_length(r) / 4;
            for (int k = 0; k < n; ++k)
                managed = managed || windows[k] == probe;
        }
        std::free(r);
        if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    xcb_destroy_window(connection_, probe);
    sync();
    return managed;
}

xcb_window_t XvfbServer::root() const
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

void XvfbServer::fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
{
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? root() : XCB_NONE, x, y, 0);
}

void XvfbServer::press(xcb_keycode_t key)
{
    fake(XCB_KEY_PRESS, key);
}

void XvfbServer::release(xcb_keycode_t key)
{
    fake(XCB_KEY_RELEASE, key);
}

void XvfbServer::tap(std::initializer_list<xcb_keycode_t> keys)
{
    for (const auto key : keys)
        press(key);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        release(*it);
    sync();
}

void XvfbServer::movePointer(int x, int y)
{
    fake(XCB_MOTION_NOTIFY, 0, int16_t(x), int16_t(y));
}

void XvfbServer::button(int button, bool down)
{
    fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button));
}

void XvfbServer::sync()
{
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace vireko::test
