// The shelf panels' stacking among our own windows on a real X server, read back with xcb_query_tree: a
// panel brought to the front goes over everything, or directly below the lowest window that covers the
// shelf while one shows; a lowered panel stays below until it is restored; and once the window manager
// announces a new stacking order, the panels on screen come back to the front.
#include "app/canvas/Timeline.h"
#include "app/panel/PanelStack.h"
#include "app/platform/WindowStacking.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QtTest>
#include <algorithm>
#include <memory>

using namespace vireko;

class PanelStackTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> x_;
    QtTimeline timeline_;
    PanelStack::Panels panels_;
    std::map<std::uint32_t, xcb_window_t> windows_;
    std::vector<xcb_window_t> covers_;  // mapped covers
    std::unique_ptr<PanelStack> stack_;

    xcb_window_t window()
    {
        const xcb_window_t id = xcb_generate_id(x_->raw());
        const uint32_t values[] = {1};
        xcb_create_window(x_->raw(), XCB_COPY_FROM_PARENT, id, x_->root(), 0, 0, 100, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(x_->raw(), id);
        x_->sync();
        return id;
    }
    // Position from the bottom among the root's children.
    int level(xcb_window_t w)
    {
        x_->sync();
        const std::vector<xcb_window_t> order = WindowStacking::order(*x_);
        const auto found = std::find(order.begin(), order.end(), w);
        return found == order.end() ? -1 : int(found - order.begin());
    }
    int top() { return int(WindowStacking::order(*x_).size()) - 1; }
    NotchPanel& panel(std::uint32_t d) { return *panels_.at(d); }

private Q_SLOTS:
    void initTestCase() { server_ = std::make_unique<test::XvfbServer>(); }
    void cleanupTestCase()
    {
        x_.reset();
        server_.reset();
    }
    void init()
    {
        VIREKO_REQUIRE_X(*server_);
        if (!x_) x_ = XcbConnection::open(server_->display());
        QVERIFY(x_);
        for (std::uint32_t d : {1u, 2u}) {
            panels_[d] = std::make_unique<NotchPanel>(d, timeline_, nullptr);
            windows_[d] = window();
        }
        stack_ = std::make_unique<PanelStack>(panels_, x_.get());
        stack_->windowOf = [this](const NotchPanel& p) { return windows_.at(p.display()); };
        stack_->covers.push_back([this] { return covers_; });
    }
    void cleanup()
    {
        stack_.reset();
        panels_.clear();
        if (!x_) return;
        for (const auto& [d, w] : windows_) xcb_destroy_window(x_->raw(), w);
        for (xcb_window_t w : covers_) xcb_destroy_window(x_->raw(), w);
        windows_.clear();
        covers_.clear();
        x_->sync();
    }

    void panelsOnScreenOnly()
    {
        QVERIFY(stack_->panels().empty());
        stack_->orderFront(panel(2));
        QCOMPARE(stack_->panels(), std::vector<ShelfPanelStack::Panel>{2});
    }

    void frontIsTheTopWithoutCovers()
    {
        stack_->orderFront(panel(1));
        QCOMPARE(level(windows_[1]), top());
        stack_->orderFront(panel(2));
        QCOMPARE(level(windows_[2]), top());
        QCOMPARE(level(windows_[1]), top() - 1);
    }

    void frontStaysBelowTheLowestCover()
    {
        // The compare window and, over it, the preview.
        covers_.push_back(window());
        covers_.push_back(window());
        stack_->orderFront(panel(1));
        stack_->orderFront(panel(2));
        const int lowestCover = level(covers_[0]);
        QCOMPARE(level(covers_[1]), top());
        QCOMPARE(level(windows_[2]), lowestCover - 1);
        QCOMPARE(level(windows_[1]), lowestCover - 2);
        // The window manager's restack raises them again the same way.
        stack_->orderFront(panel(1));
        QCOMPARE(level(windows_[1]), level(covers_[0]) - 1);
    }

    void loweredUntilRestored()
    {
        stack_->orderFront(panel(1));
        stack_->orderFront(panel(2));
        const xcb_window_t preview = window();
        covers_.push_back(preview);
        // The zoom lowers the panels below the preview.
        for (ShelfPanelStack::Panel p : stack_->panels()) stack_->lower(p);
        QVERIFY(stack_->isLowered(1));
        QVERIFY(level(windows_[1]) < level(preview));
        QVERIFY(level(windows_[2]) < level(preview));
        // The preview goes away while they are lowered: a restack does not lift them over what came since.
        const xcb_window_t other = window();
        covers_.clear();
        xcb_unmap_window(x_->raw(), preview);
        stack_->orderFront(panel(1));
        QVERIFY(level(windows_[1]) < level(other));
        // Restored: at the top again.
        stack_->restore(1);
        stack_->restore(2);
        QVERIFY(!stack_->isLowered(1));
        QCOMPARE(level(windows_[2]), top());
        QCOMPARE(level(windows_[1]), top() - 1);
        // A panel that is gone is skipped.
        stack_->restore(7);
        xcb_destroy_window(x_->raw(), preview);
        xcb_destroy_window(x_->raw(), other);
    }

    void restackAnnouncedBringsThePanelsBack()
    {
        stack_->orderFront(panel(1));
        stack_->followRestacks();
        // A window raised over the panel, as a window manager raises the frame of the window it focuses,
        // then the new order announced on the root window (from another client, as the manager does).
        const xcb_window_t other = window();
        QVERIFY(level(windows_[1]) < level(other));
        xcb_connection_t* manager = server_->connection();
        const char name[] = "_NET_CLIENT_LIST_STACKING";
        const auto atom =
            xcb_intern_atom_reply(manager, xcb_intern_atom(manager, 0, sizeof name - 1, name), nullptr);
        QVERIFY(atom);
        xcb_change_property(manager, XCB_PROP_MODE_REPLACE, server_->root(), atom->atom, XCB_ATOM_WINDOW, 32, 1, &other);
        std::free(atom);
        server_->sync();
        QTRY_COMPARE(level(windows_[1]), top());
        // A panel that is not on screen stays where it is.
        QVERIFY(!panel(2).isVisible());
        QVERIFY(level(windows_[2]) < level(other));
        xcb_destroy_window(x_->raw(), other);
    }
};

VIREKO_TEST(PanelStackTest)
#include "PanelStackTest.moc"
