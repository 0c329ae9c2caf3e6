// The real program in the private Wayland session.
#include "tests/app/wayland/WaylandRig.h"

#include "core/model/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <cmath>

namespace vireko::test {

using namespace Qt::StringLiterals;

WaylandRig::WaylandRig(Options options) : options_(options), home_(dir_.path()), program_(home_)
{
    if (!session_.running()) return;
    bus_ = std::make_unique<PrivateBus>();
    if (options_.portal && !bus_->address().isEmpty())
        portal_ = std::make_unique<FakeShortcutPortal>(bus_->connect(u"portal"_s), FakeShortcutPortal::Mode::binds);
}

WaylandRig::~WaylandRig()
{
    // The program goes before its session bus and portal.
    program_.kill();
    portal_.reset();
    bus_.reset();
}

QProcessEnvironment WaylandRig::environment() const
{
    QProcessEnvironment env = home_.environment(session_.display());
    // As a Wayland desktop starts it: nothing chooses the platform for it.
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.insert(u"WAYLAND_DISPLAY"_s, session_.waylandSocket());
    env.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    if (bus_) env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus_->address());
    return env;
}

bool WaylandRig::start()
{
    error_.clear();
    if (!home_.ready()) {
        error_ = u"the private home could not be made"_s;
        return false;
    }
    if (!bus_ || bus_->address().isEmpty()) {
        error_ = u"no private session bus (dbus-daemon)"_s;
        return false;
    }
    if (options_.portal && (!portal_ || !portal_->registered())) {
        error_ = u"the portal could not be registered"_s;
        return false;
    }
    // Past the first run: the welcome window would stand between the pointer and the desktop.
    if (!UserDefaults(home_.defaultsPath()).set(u"shownWelcome"_s, true)) {
        error_ = u"the program's settings could not be written"_s;
        return false;
    }
    return program_.start(environment(), QProcess::MergedChannels, [](const QJsonObject& s) {
        return s.value(u"engine"_s).toBool() && s.value(u"displays"_s).toInt() > 0;
    });
}

QString WaylandRig::output()
{
    output_ += program_.process().readAll();
    return QString::fromUtf8(output_);
}

WaylandRig::Run WaylandRig::command(const QStringList& arguments)
{
    QProcess run;
    run.setProcessEnvironment(environment());
    run.start(RunningProgram::path(), arguments);
    Run result;
    // The running program answers from its own event loop; ours keeps the portal going meanwhile.
    QDeadlineTimer deadline(60000);
    while (!run.waitForFinished(50)) {
        if (deadline.hasExpired() || run.state() == QProcess::NotRunning) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished(10000);
        return result;
    }
    result.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.errors = QString::fromUtf8(run.readAllStandardError());
    return result;
}

bool WaylandRig::moveTo(int x, int y)
{
    if (!session_.movePointer(x, y)) return false;
    pointer_ = {x, y};
    return true;
}

bool WaylandRig::glideTo(int x, int y)
{
    // In steps of a few pixels, as a hand moves: XWayland learns where the pointer is only while it is over
    // one of our windows, so a jump would hide where it crossed their edges.
    const QPoint from = pointer_;
    const int steps = std::max(1, int(std::ceil(std::hypot(x - from.x(), y - from.y()) / 6.0)));
    for (int i = 1; i <= steps; ++i)
        if (!moveTo(from.x() + (x - from.x()) * i / steps, from.y() + (y - from.y()) * i / steps)) return false;
    return true;
}

bool WaylandRig::isOpen() const
{
    return state().value(u"openScreen"_s).toInt(-1) != -1;
}

QStringList WaylandRig::topLevelNames() const
{
    QProcess info;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, QString::fromLatin1(session_.display()));
    info.setProcessEnvironment(env);
    info.start(u"xwininfo"_s, {u"-root"_s, u"-children"_s});
    if (!info.waitForFinished(30000)) return {};
    // Lines like:  0x40000a "Settings": ("vireko" "Vireko")  …
    QStringList names;
    static const QRegularExpression named(QStringLiteral(R"re(^\s+0x[0-9a-f]+ "([^"]*)")re"));
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
        if (const auto match = named.match(line); match.hasMatch()) names.append(match.captured(1));
    return names;
}

bool WaylandRig::openByHover()
{
    const int middle = session_.size().width() / 2;
    if (!moveTo(middle, 300) || !glideTo(middle, 3)) return false;
    return waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) != -1; });
}

bool WaylandRig::closeByLeaving()
{
    if (!glideTo(100, session_.size().height() - 100)) return false;
    return waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) == -1; });
}

}  // namespace vireko::test
