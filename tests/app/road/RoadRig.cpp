// The real program under a private X server, driven with XTest.
#include "tests/app/road/RoadRig.h"

#include "app/platform/SingleInstance.h"
#include "tests/support/RootImage.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace vireko::test {

using namespace Qt::StringLiterals;

namespace {

const QString program = QStringLiteral(VIREKO_BINARY_DIR "/../app/vireko");

}  // namespace

RoadRig::RoadRig(Options options)
    : options_(std::move(options)),
      server_(std::make_unique<XvfbServer>(options_.server)),
      home_(dir_.path())
{
}

RoadRig::~RoadRig()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
    server_.reset();
}

bool RoadRig::start()
{
    if (!home_.ready()) {
        error_ = u"the private home could not be made"_s;
        return false;
    }
    if (!QFile::exists(program)) {
        error_ = u"no program at "_s + program;
        return false;
    }
    QProcessEnvironment env = home_.environment(server_->display());
    for (const QString& name : options_.extraEnvironment.keys())
        env.insert(name, options_.extraEnvironment.value(name));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(program, {});
    if (!process_.waitForStarted(30000)) {
        error_ = u"the program did not start: "_s + process_.errorString();
        return false;
    }
    if (!waitFor([](const QJsonObject& s) { return s.value(u"engine"_s).toBool(); }, 60)) {
        error_ = u"the program's engine did not start"_s;
        return false;
    }
    return true;
}

bool RoadRig::stop()
{
    if (process_.state() == QProcess::NotRunning) return process_.exitCode() == 0;
    ::kill(pid_t(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(30000)) return false;
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QByteArray RoadRig::request(const QByteArray& name, const QByteArray& argument) const
{
    Env::Environment env;
    env.insert(u"XDG_RUNTIME_DIR"_s, home_.runtime());
    const QByteArray line = argument.isEmpty() ? name : name + ' ' + argument;
    const std::optional<QByteArray> reply =
        SingleInstance::request(SingleInstance::standardPlaces(home_.supportDir(), env), line, 10000);
    return reply.value_or(QByteArray());
}

QJsonObject RoadRig::state() const { return QJsonDocument::fromJson(request("state")).object(); }

bool RoadRig::waitFor(const std::function<bool(const QJsonObject&)>& done, double seconds) const
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (true) {
        if (done(state())) return true;
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
}

bool RoadRig::holds(const std::function<bool(const QJsonObject&)>& kept, double seconds) const
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (true) {
        if (!kept(state())) return false;
        if (deadline.hasExpired()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
}

QString RoadRig::addImage(const QString& name, int size, int seed, const QString& session)
{
    const QStringList before = state().value(u"items"_s).toVariant().toStringList();
    writeFile(home_.scratch() + u"/-work-app/"_s + session + u"/scratchpad/"_s + name, makePng(size, size, seed));
    QString added;
    waitFor([&](const QJsonObject& s) {
        for (const QString& id : s.value(u"items"_s).toVariant().toStringList())
            if (!before.contains(id)) {
                added = id;
                return true;
            }
        return false;
    });
    return added;
}

void RoadRig::moveTo(int x, int y)
{
    server_->movePointer(x, y);
    server_->sync();
}

void RoadRig::press(int x, int y, int button)
{
    moveTo(x, y);
    server_->button(button, true);
    server_->sync();
}

void RoadRig::release(int x, int y, int button)
{
    moveTo(x, y);
    server_->button(button, false);
    server_->sync();
}

void RoadRig::click(int x, int y, int button)
{
    press(x, y, button);
    release(x, y, button);
}

void RoadRig::tap(std::initializer_list<uint8_t> keys)
{
    std::vector<xcb_keycode_t> codes(keys.begin(), keys.end());
    for (xcb_keycode_t k : codes) server_->press(k);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) server_->release(*it);
    server_->sync();
}

bool RoadRig::openByHover()
{
    moveTo(options_.server.size.width() / 2, 3);
    return waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) != -1; });
}

bool RoadRig::closeByLeaving()
{
    moveTo(100, options_.server.size.height() - 100);
    return waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) == -1; });
}

QRect RoadRig::rect(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 4) return {};
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()).toAlignedRect();
}

QRect RoadRig::tileFrame(const QString& id) const
{
    return rect(state().value(u"tileFrames"_s).toObject().value(id));
}

QRect RoadRig::waitForSettled(const std::function<QRect(const QJsonObject&)>& read) const
{
    // The drawer grows as it opens: a frame counts once two polls in a row read the same one.
    QRect last;
    QRect found;
    waitFor([&](const QJsonObject& s) {
        const QRect now = read(s);
        const bool settled = !now.isEmpty() && now == last;
        last = now;
        if (settled) found = now;
        return settled;
    });
    return found;
}

QRect RoadRig::waitForTile(const QString& id) const
{
    return waitForSettled(
        [&](const QJsonObject& s) { return rect(s.value(u"tileFrames"_s).toObject().value(id)); });
}

QRect RoadRig::waitForControl(const QString& name) const
{
    return waitForSettled(
        [&](const QJsonObject& s) { return rect(s.value(u"controls"_s).toObject().value(name)); });
}

QRect RoadRig::waitForMenuRow(const QString& title) const
{
    QRect found;
    waitFor([&](const QJsonObject& s) {
        found = rect(s.value(u"menu"_s).toObject().value(title));
        return !found.isEmpty();
    });
    return found;
}

void RoadRig::clickAt(const QRect& r, int button)
{
    click(r.center().x(), r.center().y(), button);
}

std::vector<RoadRig::Window> RoadRig::mappedWindows() const
{
    std::vector<Window> found;
    xcb_connection_t* c = server_->connection();
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, server_->root()), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            found.push_back({children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                             bool(attributes->override_redirect)});
        free(attributes);
        free(geometry);
    }
    free(tree);
    return found;
}

QImage RoadRig::screen() const { return rootImage(server_->connection(), server_->root(), options_.server.size); }

void RoadRig::keep(const QImage& image, const QString& name) const
{
    image.save(QStringLiteral(VIREKO_BINARY_DIR "/road-") + name + u".png"_s);
}

}  // namespace vireko::test
