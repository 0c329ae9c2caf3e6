// The shelf's key grabs on a real X server: while active, the shelf's keys reach the shelf and not the
// focused window; after release they reach the window again; modifiers, repeats and the compare key.
#include "app/panel/PanelKeys.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QtTest>
#include <memory>

using namespace vireko;

namespace {

// X key codes.
constexpr xcb_keycode_t left = 113;
constexpr xcb_keycode_t escape = 9;
constexpr xcb_keycode_t space = 65;
constexpr xcb_keycode_t keyV = 55;
constexpr xcb_keycode_t keyA = 38;
constexpr xcb_keycode_t shiftL = 50;

}  // namespace

class PanelKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> ours_;
    // Another application with the focus.
    std::unique_ptr<XcbConnection> other_;
    xcb_window_t focused_ = XCB_NONE;
    XcbConnection::Subscription otherKeys_;
    std::vector<xcb_keycode_t> windowGot_;
    std::vector<ShelfKey> shelfGot_;

    void settle()
    {
        server_->sync();
        ours_->sync();
        other_->sync();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { server_ = std::make_unique<test::XvfbServer>(); }
    void cleanupTestCase()
    {
        otherKeys_.reset();
        other_.reset();
        ours_.reset();
        server_.reset();
    }
    void init()
    {
        VIREKO_REQUIRE_X(*server_);
        if (!ours_) {
            ours_ = XcbConnection::open(server_->display());
            other_ = XcbConnection::open(server_->display());
            QVERIFY(ours_ && other_);
            focused_ = xcb_generate_id(other_->raw());
            const uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS};
            xcb_create_window(other_->raw(), XCB_COPY_FROM_PARENT, focused_, other_->root(), 0, 100, 300, 200, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
            xcb_map_window(other_->raw(), focused_);
            other_->sync();
            xcb_set_input_focus(other_->raw(), XCB_INPUT_FOCUS_POINTER_ROOT, focused_, XCB_CURRENT_TIME);
            other_->sync();
            otherKeys_ = other_->subscribe(XCB_KEY_PRESS, [this](const xcb_generic_event_t& e) {
                windowGot_.push_back(reinterpret_cast<const xcb_key_press_event_t&>(e).detail);
            });
        }
        windowGot_.clear();
        shelfGot_.clear();
    }

    void keysGoToTheShelfOnlyWhileActive()
    {
        PanelKeys keys(*ours_);
        keys.onKey = [this](ShelfKey k) { shelfGot_.push_back(k); };
        server_->tap({left});
        settle();
        QCOMPARE(windowGot_, std::vector<xcb_keycode_t>{left});
        QVERIFY(shelfGot_.empty());

        keys.setActive(true);
        QCOMPARE(keys.grabbedKeys().size(), std::size_t(7));
        server_->tap({left});
        server_->tap({escape});
        // Not one of the shelf's keys: still the window's.
        server_->tap({keyA});
        settle();
        QTRY_COMPARE(shelfGot_, (std::vector<ShelfKey>{ShelfKey::left, ShelfKey::escape}));
        QCOMPARE(windowGot_, (std::vector<xcb_keycode_t>{left, keyA}));

        keys.setActive(false);
        QVERIFY(keys.grabbedKeys().empty());
        server_->tap({left});
        settle();
        QTRY_COMPARE(windowGot_, (std::vector<xcb_keycode_t>{left, keyA, left}));
        QCOMPARE(shelfGot_.size(), std::size_t(2));
    }

    void modifiersRepeatsAndTheCompareKey()
    {
        PanelKeys keys(*ours_);
        keys.onKey = [this](ShelfKey k) { shelfGot_.push_back(k); };
        keys.setActive(true);
        // Shift+Left is not the shelf's: not grabbed, the window has it.
        server_->tap({shiftL, left});
        settle();
        QVERIFY(shelfGot_.empty());
        QCOMPARE(windowGot_, (std::vector<xcb_keycode_t>{shiftL, left}));

        // The server's own auto-repeat of a held key (its delay is 660 ms): arrows repeat, Escape does not.
        server_->press(left);
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(shelfGot_.size() >= 3, 5000);
        server_->release(left);
        settle();
        QVERIFY(std::ranges::all_of(shelfGot_, [](ShelfKey k) { return k == ShelfKey::left; }));
        shelfGot_.clear();
        server_->press(escape);
        settle();
        QTest::qWait(1200);
        server_->release(escape);
        server_->tap({keyV});
        settle();
        QTRY_COMPARE(shelfGot_, (std::vector<ShelfKey>{ShelfKey::escape, ShelfKey::compare}));

        // The compare key on Space: Space stays space, V goes back to the window.
        shelfGot_.clear();
        windowGot_.clear();
        keys.setCompareKey(49);
        server_->tap({space});
        server_->tap({keyV});
        settle();
        QTRY_COMPARE(shelfGot_, std::vector<ShelfKey>{ShelfKey::space});
        QTRY_COMPARE(windowGot_, std::vector<xcb_keycode_t>{keyV});
    }
};

VIREKO_TEST(PanelKeysTest)
#include "PanelKeysTest.moc"
