// Screens as the running program follows them: a dock that reserves the top edge changes the work area
// (the window manager's _NET_WORKAREA) and the drawer's layout follows while the program runs.
#include "tests/app/road/RoadRig.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <cstring>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

QRect rectOf(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// A dock of another program along the top edge, `height` pixels high, reserving them through its struts
// as a desktop's top panel does. The window manager takes them off the work area.
xcb_window_t mapTopDock(test::XvfbServer& server, int width, int height)
{
    xcb_connection_t* c = server.connection();
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t background = 0x202020;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, server.root(), 0, 0, uint16_t(width), uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each edge's span.
    const uint32_t partial[12] = {0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, uint32_t(width - 1), 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        partial);
    const uint32_t strut[4] = {0, 0, uint32_t(height), 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(c, w);
    server.sync();
    return w;
}

QJsonObject onlyLayout(const QJsonObject& state)
{
    const QJsonObject layouts = state.value(u"layouts"_s).toObject();
    return layouts.size() == 1 ? layouts.begin()->toObject() : QJsonObject();
}

}  // namespace

class RoadScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workAreaIsFollowedWhileRunning()
    {
        test::RoadRig rig;
        VIREKO_ROAD_START(rig);
        QJsonObject before;
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            before = onlyLayout(s);
            return !before.isEmpty();
        }));
        QCOMPARE(rectOf(before.value(u"visible"_s)), QRect(0, 0, 1280, 800));

        const xcb_window_t dock = mapTopDock(rig.server(), 1280, 48);
        QJsonObject after;
        const bool followed = rig.waitFor([&](const QJsonObject& s) {
            after = onlyLayout(s);
            return rectOf(after.value(u"visible"_s)) == QRect(0, 48, 1280, 752);
        });
        QVERIFY2(followed, QJsonDocument(after).toJson(QJsonDocument::Compact).constData());

        // The dock goes: the whole screen is the work area again.
        xcb_destroy_window(rig.server().connection(), dock);
        rig.server().sync();
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            return rectOf(onlyLayout(s).value(u"visible"_s)) == QRect(0, 0, 1280, 800);
        }));
        QVERIFY(rig.stop());
    }
};

VIREKO_TEST(RoadScreensTest)
#include "RoadScreensTest.moc"
