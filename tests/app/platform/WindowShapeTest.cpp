// XShape regions on a real X server: the input region empty (pass-through), one rectangle (takes the
// pointer), again after a resize; the bounding fallback; and the compositor check.
#include "app/platform/WindowShape.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QtTest>
#include <memory>

using namespace vireko;

// Sets window shapes on a private Xvfb server and reads them back through
// WindowShape::rectangles(), whose last argument picks the input region (true) or the visible one
// (false). The server is started once, the connection is opened by the first init() and then
// shared, and tests that need a window make and destroy their own. The device pixel test is plain
// arithmetic and uses no window.
class WindowShapeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> x_;

    xcb_window_t window(int w, int h)
    {
        const xcb_window_t id = xcb_generate_id(x_->raw());
        // Override-redirect, so a window manager would leave the size alone; the tests compare
        // exact sizes.
        const uint32_t values[] = {1};
        xcb_create_window(x_->raw(), XCB_COPY_FROM_PARENT, id, x_->root(), 10, 0, quint16(w), quint16(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(x_->raw(), id);
        // xcb only buffers the two requests above; the window has to exist before its region is
        // read or set.
        x_->sync();
        return id;
    }

private Q_SLOTS:
    void initTestCase() { server_ = std::make_unique<test::XvfbServer>(); }
    void cleanupTestCase()
    {
        // The client goes first, while its server still runs.
        x_.reset();
        server_.reset();
    }
    void init()
    {
        VIREKO_REQUIRE_X(*server_);
        if (!x_) x_ = XcbConnection::open(server_->display());
        QVERIFY(x_);
        QVERIFY(WindowShape::available(*x_));
    }

    void inputRegionFollowsTheDecision()
    {
        const xcb_window_t w = window(200, 32);
        // An unshaped window takes the pointer everywhere.
        QCOMPARE(WindowShape::rectangles(*x_, w, true), std::vector<QRect>{QRect(0, 0, 200, 32)});
        // For the input region nullopt means no rectangle at all, not a return to the unshaped
        // state.
        WindowShape::setInput(*x_, w, std::nullopt);
        QVERIFY(WindowShape::rectangles(*x_, w, true).empty());
        WindowShape::setInput(*x_, w, QRect(0, 0, 200, 32));
        QCOMPARE(WindowShape::rectangles(*x_, w, true), std::vector<QRect>{QRect(0, 0, 200, 32)});

        // Larger after a resize: the region is written again for the new size.
        const uint32_t size[] = {640, 300};
        // The values follow the order of the mask bits: width, then height.
        xcb_configure_window(x_->raw(), w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        WindowShape::setInput(*x_, w, QRect(0, 0, 640, 300));
        QCOMPARE(WindowShape::rectangles(*x_, w, true), std::vector<QRect>{QRect(0, 0, 640, 300)});
        // The visible shape was never touched.
        QCOMPARE(WindowShape::rectangles(*x_, w, false), std::vector<QRect>{QRect(0, 0, 640, 300)});
        xcb_destroy_window(x_->raw(), w);
    }

    void boundingFallbackAndBack()
    {
        const xcb_window_t w = window(300, 100);
        WindowShape::setBounding(*x_, w, std::vector<QRect>{QRect(50, 0, 200, 32)});
        QCOMPARE(WindowShape::rectangles(*x_, w, false), std::vector<QRect>{QRect(50, 0, 200, 32)});
        // For the bounding region nullopt drops the shape, so the whole 300×100 window shows
        // again.
        WindowShape::setBounding(*x_, w, std::nullopt);
        QCOMPARE(WindowShape::rectangles(*x_, w, false), std::vector<QRect>{QRect(0, 0, 300, 100)});
        xcb_destroy_window(x_->raw(), w);
    }

    void devicePixelsOfALogicalRect_data()
    {
        QTest::addColumn<QRect>("logical");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("device");
        QTest::newRow("1x") << QRect(104, 0, 720, 320) << 1.0 << QRect(104, 0, 720, 320);
        QTest::newRow("2x") << QRect(104, 0, 720, 320) << 2.0 << QRect(208, 0, 1440, 640);
        // Edges between two pixels widen to the whole pixels they touch.
        QTest::newRow("1.5x, odd edges") << QRect(3, 1, 5, 3) << 1.5 << QRect(4, 1, 8, 5);
        QTest::newRow("empty") << QRect() << 2.0 << QRect();
    }

    void devicePixelsOfALogicalRect()
    {
        QFETCH(QRect, logical);
        QFETCH(double, ratio);
        QFETCH(QRect, device);
        // At 1.5 the rect (3, 1, 5, 3) has its edges at 4.5, 1.5, 12 and 6. Left and top round
        // down to 4 and 1, which gives 12 - 4 = 8 by 6 - 1 = 5.
        QCOMPARE(WindowShape::devicePixels(logical, ratio), device);
    }

    void noCompositorOnABareServer() { QVERIFY(!WindowShape::compositorRunning(*x_)); }
};

VIREKO_TEST(WindowShapeTest)
#include "WindowShapeTest.moc"
