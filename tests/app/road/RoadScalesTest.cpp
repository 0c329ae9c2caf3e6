// The open drawer as the screen shows it, at device pixel ratio 1 and 2, with and without a compositor:
// every part of the drawer is drawn (what the panels write to X is in device pixels), and a compositor
// that goes away or arrives while the program runs changes how the panel keeps its transparent parts.
#include "tests/app/road/RoadRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

QRect rectOf(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

QRect scaled(const QRect& r, double ratio)
{
    return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
}

// The share of a grid of points in `area` whose colour differs between the two pictures.
double changed(const QImage& before, const QImage& after, const QRect& area)
{
    int all = 0, differ = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4) {
            ++all;
            if (before.pixel(x, y) != after.pixel(x, y)) ++differ;
        }
    return all ? double(differ) / all : 0;
}

// The share of a grid of points in the middle of `area` that show neither black nor grey: the coloured
// noise of a test picture, not the drawer's fill.
double colourful(const QImage& image, const QRect& area)
{
    const QRect inner = area.adjusted(area.width() / 5, area.height() / 5, -area.width() / 5, -area.height() / 5);
    int all = 0, coloured = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 3)
        for (int x = inner.left(); x <= inner.right(); x += 3) {
            ++all;
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 60 && c.value() > 40) ++coloured;
        }
    return all ? double(coloured) / all : 0;
}

// The four quarters of a rectangle, each cut in from its edges so that rounded corners do not count.
std::vector<QRect> quarters(const QRect& r)
{
    const QRect inner = r.adjusted(r.width() / 10, r.height() / 10, -r.width() / 10, -r.height() / 10);
    const int w = inner.width() / 2, h = inner.height() / 2;
    return {QRect(inner.x(), inner.y(), w, h), QRect(inner.x() + w, inner.y(), w, h),
            QRect(inner.x(), inner.y() + h, w, h), QRect(inner.x() + w, inner.y() + h, w, h)};
}

// A desktop of one plain colour that is not black, so that black drawn by a window shows against it.
void paintDesktop(test::XvfbServer& server)
{
    const uint32_t colour = 0x3a6ea5;
    xcb_change_window_attributes(server.connection(), server.root(), XCB_CW_BACK_PIXEL, &colour);
    xcb_clear_area(server.connection(), 0, server.root(), 0, 0, 0, 0);
    server.sync();
}

// The X resources of the desktop (what xrdb loads), read by every program that starts after.
void setResources(test::XvfbServer& server, const QByteArray& resources)
{
    xcb_connection_t* c = server.connection();
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "RESOURCE_MANAGER"), nullptr);
    if (!r) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, server.root(), r->atom, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.constData());
    std::free(r);
    server.sync();
}

QJsonObject firstPanel(const QJsonObject& state)
{
    return state.value(u"panels"_s).toArray().first().toObject();
}

}  // namespace

class RoadScalesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openDrawerIsDrawnWhole_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<bool>("compositor");
        // How the desktop asks for 2x: Qt's own scale factor, or the font resolution of the X resources.
        QTest::addColumn<bool>("byDpi");
        QTest::newRow("1x, compositor") << 1 << true << false;
        QTest::newRow("1x, no compositor") << 1 << false << false;
        QTest::newRow("2x, compositor") << 2 << true << false;
        QTest::newRow("2x, no compositor") << 2 << false << false;
        QTest::newRow("Xft.dpi 192, compositor") << 2 << true << true;
        QTest::newRow("Xft.dpi 192, no compositor") << 2 << false << true;
    }

    void openDrawerIsDrawnWhole()
    {
        QFETCH(int, ratio);
        QFETCH(bool, compositor);
        QFETCH(bool, byDpi);
        test::RoadRig::Options options;
        options.server.size = QSize(1280, 800) * ratio;
        options.server.compositor = compositor;
        if (ratio != 1 && !byDpi) options.extraEnvironment.insert(u"QT_SCALE_FACTOR"_s, QString::number(ratio));
        test::RoadRig rig(options);
        VIREKO_REQUIRE_X(rig.server());
        paintDesktop(rig.server());
        if (byDpi) setResources(rig.server(), "Xft.dpi:\t" + QByteArray::number(96 * ratio) + "\n");
        QVERIFY2(rig.start(), qPrintable(rig.error()));
        // Enough tiles to fill the drawer's row, out to its right half.
        QStringList ids;
        for (int i = 0; i < 4; ++i) ids.append(rig.addImage(u"chart-%1.png"_s.arg(i), 64, 20 + i));
        QVERIFY(!ids.contains(QString()));
        const QImage closed = rig.screen();

        rig.moveTo(options.server.size.width() / 2, 3);
        QRect drawer;
        QJsonObject panel;
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            if (s.value(u"openScreen"_s).toInt(-1) == -1 || s.value(u"drawerTiles"_s).toArray().isEmpty()) return false;
            drawer = rectOf(s.value(u"layouts"_s).toObject().begin()->toObject().value(u"drawer"_s));
            panel = firstPanel(s);
            return !drawer.isEmpty();
        }));
        QCOMPARE(panel.value(u"ratio"_s).toDouble(), double(ratio));
        QCOMPARE(panel.value(u"compositor"_s).toBool(), compositor);
        const QRect frame = rectOf(panel.value(u"frame"_s));
        // The input region takes the whole window, in the server's pixels.
        QCOMPARE(rectOf(panel.value(u"input"_s).toArray().first()), QRect(QPoint(0, 0), frame.size() * ratio));
        if (!compositor) {
            // The bounding region holds the open drawer, in the server's pixels.
            QRect bounding;
            for (const QJsonValue& r : panel.value(u"bounding"_s).toArray()) bounding |= rectOf(r);
            QVERIFY2(bounding.contains(scaled(drawer.translated(-frame.topLeft()), ratio)),
                     qPrintable(u"%1 %2"_s.arg(QJsonDocument(panel).toJson(QJsonDocument::Compact), QString::number(drawer.width()))));
        }

        // Every quarter of the drawer shows on screen once it has grown, and so does every tile in it, the
        // picture of each (not the drawer's black) where the tile is.
        const QRect onScreen = scaled(drawer, ratio);
        QStringList missing;
        const bool whole = rig.waitFor([&](const QJsonObject& s) {
            const QImage open = rig.screen();
            missing.clear();
            int quarter = 0;
            for (const QRect& q : quarters(onScreen))
                if (changed(closed, open, q) < 0.9) missing.append(u"quarter %1"_s.arg(quarter++));
            const QJsonObject tiles = s.value(u"tileFrames"_s).toObject();
            for (const QString& id : ids) {
                const QRect tile = scaled(rectOf(tiles.value(id)), ratio);
                if (tile.isEmpty() || !onScreen.contains(tile) || colourful(open, tile) < 0.5)
                    missing.append(u"tile "_s + id.left(8));
            }
            return missing.isEmpty();
        });
        rig.keep(rig.screen(), u"scales-%1x-%2%3"_s.arg(ratio)
                                   .arg(compositor ? u"composited"_s : u"plain"_s, byDpi ? u"-dpi"_s : QString()));
        QVERIFY2(whole, qPrintable(missing.join(u", "_s)));
        QVERIFY(rig.stop());
    }

    // The compositor leaves while the drawer is open and comes back later: without it the panel is cut to
    // what it draws (no black block where the window is transparent, open or closed), with it the window
    // is whole again and the drawer shows as before.
    void compositorLeavingAndArriving()
    {
        test::RoadRig rig;
        VIREKO_REQUIRE_X(rig.server());
        paintDesktop(rig.server());
        QVERIFY2(rig.start(), qPrintable(rig.error()));
        QVERIFY(!rig.addImage(u"chart.png"_s).isEmpty());
        QVERIFY(rig.openByHover());
        QJsonObject state;
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            state = s;
            return firstPanel(s).value(u"compositor"_s).toBool() && !s.value(u"drawerTiles"_s).toArray().isEmpty();
        }));
        const QRect frame = rectOf(firstPanel(state).value(u"frame"_s));
        const QRect drawer = rectOf(state.value(u"layouts"_s).toObject().begin()->toObject().value(u"drawer"_s));
        QVERIFY(frame.contains(drawer) && frame != drawer);
        // A strip of the window beside the drawer, where the window is transparent.
        const QRect beside(frame.left() + 4, frame.top() + 20, drawer.left() - frame.left() - 8, drawer.height() / 2);
        QVERIFY(!beside.isEmpty());
        // The desktop as the same picture shows it far from every window (a compositor paints it its own way).
        const auto showsDesktop = [&](const QRect& area) {
            const QImage screen = rig.screen();
            const QColor desktop = screen.pixelColor(5, screen.height() - 5);
            for (int y = area.top(); y <= area.bottom(); y += 5)
                for (int x = area.left(); x <= area.right(); x += 5)
                    if (screen.pixelColor(x, y) != desktop) return false;
            return true;
        };

        QVERIFY(rig.server().stopCompositor());
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            const QJsonObject panel = firstPanel(s);
            QRect bounding;
            for (const QJsonValue& r : panel.value(u"bounding"_s).toArray()) bounding |= rectOf(r);
            return !panel.value(u"compositor"_s).toBool() && bounding == drawer.translated(-frame.topLeft());
        }));
        QVERIFY(rig.waitFor([&](const QJsonObject&) { return showsDesktop(beside); }));
        rig.keep(rig.screen(), u"compositor-gone-open"_s);

        // Closed, the drawer's place shows the desktop again.
        QVERIFY(rig.closeByLeaving());
        // A part of the drawer's place clear of the resting notch and of the welcome window below it.
        const QRect drawerMiddle(drawer.left() + 10, drawer.top() + 40, 100, 100);
        const bool cleared = rig.waitFor([&](const QJsonObject&) { return showsDesktop(drawerMiddle); });
        rig.keep(rig.screen(), u"compositor-gone-closed"_s);
        QVERIFY2(cleared, qPrintable(QJsonDocument(firstPanel(rig.state())).toJson(QJsonDocument::Compact)));

        QVERIFY(rig.server().startCompositor());
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            const QJsonObject panel = firstPanel(s);
            const QJsonArray bounding = panel.value(u"bounding"_s).toArray();
            return panel.value(u"compositor"_s).toBool() && bounding.size() == 1 &&
                   rectOf(bounding.first()) == QRect(QPoint(0, 0), frame.size());
        }));
        QVERIFY(rig.openByHover());
        QVERIFY(rig.waitFor([&](const QJsonObject&) { return showsDesktop(beside); }));
        QVERIFY(rig.waitFor([&](const QJsonObject&) { return !showsDesktop(drawerMiddle); }));
        rig.keep(rig.screen(), u"compositor-back-open"_s);
        QVERIFY(rig.stop());
    }
};

VIREKO_TEST(RoadScalesTest)
#include "RoadScalesTest.moc"
