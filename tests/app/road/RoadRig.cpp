// The real program under a private X server, driven with XTest.
#include "tests/app/road/RoadRig.h"

#include "tests/support/RootImage.h"

#include <QJsonArray>

namespace vireko::test {

using namespace Qt::StringLiterals;

// Members initialise in the order the header declares them, not the order listed here: options_
// comes first because the server reads it, and dir_ exists before home_ takes its path. Reordering
// the fields would break this.
RoadRig::RoadRig(Options options)
    : options_(std::move(options)),
      server_(std::make_unique<XvfbServer>(options_.server)),
      home_(dir_.path()),
      program_(home_)
{
}

RoadRig::~RoadRig()
{
    // The program goes before its X server.
    program_.kill();
    server_.reset();
}

bool RoadRig::start()
{
    // The display comes from the running server. The extra variables go in last, so one with the
    // same name replaces the home's value.
    QProcessEnvironment env = home_.environment(server_->display());
    for (const QString& name : options_.extraEnvironment.keys())
        env.insert(name, options_.extraEnvironment.value(name));
    return program_.start(env, QProcess::ForwardedChannels,
                          [](const QJsonObject& s) { return s.value(u"engine"_s).toBool(); });
}

bool RoadRig::stop()
{
    return program_.stop();
}

void RoadRig::moveTo(int x, int y)
{
    server_->movePointer(x, y);
    server_->sync();
}

// The pointer moves before the button goes down, so the event lands at this point. A release
// elsewhere makes a drag.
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

// Keys go down in the given order and up in reverse, so a modifier listed first is held around the
// rest: {a, b} gives a down, b down, b up, a up.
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
    // A missing openScreen reads as -1, which counts as closed.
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
    // Fractions round outwards so that the whole area is covered: [10.5, 3, 20, 10] becomes x 10,
    // width 21.
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()).toAlignedRect();
}

QRect RoadRig::tileFrame(const QString& id) const
{
    return rect(state().value(u"tileFrames"_s).toObject().value(id));
}

// Heights read as 40, 90, 120, 120 settle on the fourth poll. An empty read clears the match, so
// the frame must then be seen twice again.
QRect RoadRig::waitForSettled(const std::function<QRect(const QJsonObject&)>& read) const
{
    // The drawer grows as it opens: a frame counts once two polls in a row read the same one.
    QRect last;
    QRect found;
    waitFor([&](const QJsonObject& s) {
        const QRect now = read(s);
        const bool settled = !now.isEmpty() && now == last;
        last = now;
        // Set only on success, so a timeout returns an empty rectangle rather than a frame still
        // moving.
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

// Takes the first non-empty frame without waiting for it to settle.
QRect RoadRig::waitForMenuRow(const QString& title) const
{
    QRect found;
    waitFor([&](const QJsonObject& s) {
        found = rect(s.value(u"menu"_s).toObject().value(title));
        return !found.isEmpty();
    });
    return found;
}

// The centre is used as server pixels with no scaling, so a frame from the state fits only at
// device pixel ratio 1.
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
        // A window can vanish after the tree was read. Its replies are then null and it is
        // skipped.
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            found.push_back({children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                             bool(attributes->override_redirect)});
        free(attributes);
        free(geometry);
    }
    // The children array points into this reply, so it is freed only after the loop.
    free(tree);
    return found;
}

QImage RoadRig::screen() const { return rootImage(server_->connection(), server_->root(), options_.server.size); }

void RoadRig::keep(const QImage& image, const QString& name) const
{
    image.save(QStringLiteral(VIREKO_BINARY_DIR "/road-") + name + u".png"_s);
}

}  // namespace vireko::test
