// The drawer content's bands: the header band, the body and the message band for each display style, the
// empty notice with its own header on the side pills, and the body replaced on a change of kind or emptiness.
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/drawer/DrawerContent.h"
#include "app/drawer/HideToast.h"
#include "core/display/DrawerSize.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QtTest>

using namespace vireko;

namespace {

// Puts a DrawerContent on a 700 × 400 canvas and checks where its parts land and when they are
// replaced. A test fills an Input, applies it and then looks at frames, accessible names or child
// nodes; a new state is reached by applying a changed Input to the same content. Callbacks passed
// in as Actions let a test supply its own nodes and count how often they are asked for. Animations
// run on a clock the test moves itself.
struct Content {
    explicit Content(DrawerContent::Actions actions = {}) : canvas(time)
    {
        canvas.resize(700, 400);
        content = &canvas.root().add<DrawerContent>(canvas.driver(), std::move(actions));
        content->setFrame(QRectF(0, 0, 700, 400));
    }
    // Comes before the canvas, which is constructed with it.
    ManualTimeline time;
    Canvas canvas;
    DrawerContent* content;
};

// Keeps the two arguments it was made with, so that a test can read back what the content asked
// for.
struct HeaderProbe : Node {
    HeaderProbe(bool compact, double leading) : compact(compact), leading(leading) {}
    bool compact;
    double leading;
};

}  // namespace

class DrawerContentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Heights add up to 400. On the notch with a message, 32 of header and 40 of message room
    // leave 328 for the body, and the 28-high toast sits 10 above the bottom edge, at 362. With
    // the message on top, the room comes between bandTop and the header: 8 + 40 = 48, and the body
    // starts at 80. A toastY of -1 means no toast is expected.
    void bandsByStyle_data()
    {
        QTest::addColumn<double>("band");
        QTest::addColumn<double>("bandTop");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QRectF>("header");
        QTest::addColumn<QRectF>("body");
        QTest::addColumn<double>("toastY");
        QTest::newRow("notch, hide pending") << 32.0 << 0.0 << false << true << QRectF(0, 0, 700, 32)
                                             << QRectF(0, 32, 700, 400 - 32 - 40) << 400.0 - 10 - 28;
        QTest::newRow("notch, nothing pending") << 32.0 << 0.0 << false << false << QRectF(0, 0, 700, 32)
                                                << QRectF(0, 32, 700, 368) << -1.0;
        QTest::newRow("bottom pill, hide pending") << 32.0 << 8.0 << true << true << QRectF(0, 48, 700, 32)
                                                   << QRectF(0, 80, 700, 320) << 10.0;
        QTest::newRow("bottom pill, nothing pending") << 32.0 << 8.0 << true << false << QRectF(0, 8, 700, 32)
                                                      << QRectF(0, 40, 700, 360) << -1.0;
    }
    void bandsByStyle()
    {
        QFETCH(double, band);
        QFETCH(double, bandTop);
        QFETCH(bool, onTop);
        QFETCH(bool, pending);
        QFETCH(QRectF, header);
        QFETCH(QRectF, body);
        QFETCH(double, toastY);
        Content c;
        DrawerContent::Input in;
        in.band = band;
        in.bandTop = bandTop;
        in.messageOnTop = onTop;
        // The room and the text are separate inputs: one moves the bands, the other fills the
        // toast, so both are set together.
        in.message = pending ? DrawerSize::messageRoom : 0;
        if (pending) in.pendingMessage = QStringLiteral("Deleted 1 item");
        in.groupsEmpty = false;
        c.content->apply(in);
        c.canvas.render();
        QCOMPARE(c.content->header()->frame(), header);
        QCOMPARE(c.content->body()->frame(), body);
        if (toastY < 0) {
            QVERIFY(!c.content->toast().capsule());
        } else {
            QCOMPARE(c.content->toast().capsule()->canvasRect().top(), toastY);
        }
    }

    void sidePillsGiveTheNoticeItsOwnHeader_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("compact");
        QTest::newRow("column") << int(ShelfLayoutKind::column) << false;
        QTest::newRow("side stacks") << int(ShelfLayoutKind::sideStacks) << true;
    }
    void sidePillsGiveTheNoticeItsOwnHeader()
    {
        QFETCH(int, kind);
        QFETCH(bool, compact);
        DrawerContent::Actions actions;
        // Plain pointers only for looking: the nodes themselves are handed over to the content, so
        // they are read while it is alive.
        std::vector<HeaderProbe*> headers;
        actions.header = [&](bool compact, double leading) {
            auto h = std::make_unique<HeaderProbe>(compact, leading);
            headers.push_back(h.get());
            return h;
        };
        Content c(actions);
        DrawerContent::Input in;
        // groupsEmpty keeps its default, which leads to the empty notice. The notice then carries
        // the header, and the content has none of its own.
        in.kind = ShelfLayoutKind(kind);
        c.content->apply(in);
        c.canvas.render();
        QVERIFY(!c.content->header());
        // Exactly one header may be asked for; a second one would mean that the content had also
        // made its own.
        QCOMPARE(headers.size(), std::size_t(1));
        QCOMPARE(headers[0]->compact, compact);
        QCOMPARE(headers[0]->leading, ShelfMetrics::leadingInset(ShelfLayoutKind(kind)));
        QCOMPARE(headers[0]->canvasRect(), QRectF(0, 8, 700, 32));
    }

    void emptyNoticeFollowsTheState()
    {
        Content c;
        DrawerContent::Input in;
        // Only the second flag, the project choice, is set, so the notice still reads as if
        // nothing had been made yet.
        in.empty = {false, true, false};
        c.content->apply(in);
        c.canvas.render();
        QVERIFY(!c.canvas.accessibleNodes().empty());
        // Collects the names afresh at each call, since applying a new input may replace the
        // nodes.
        auto names = [&] {
            QStringList out;
            for (Node* n : c.canvas.accessibleNodes()) out << n->accessibleName();
            return out;
        };
        QVERIFY(names().contains(QStringLiteral("Nothing yet. Images, pages and documents Claude makes will appear here.")));
        // A project-only choice is no filter; a kind filter is.
        in.empty = {true, true, false};
        c.content->apply(in);
        QVERIFY(names().contains(QStringLiteral("No items match these filters.")));
        QVERIFY(names().contains(QStringLiteral("Clear Filters")));
    }

    void bodyIsReplacedOnAChangeOfKindOrEmptiness()
    {
        DrawerContent::Actions actions;
        int made = 0;
        actions.arrangement = [&](ShelfLayoutKind) {
            ++made;
            return std::make_unique<Node>();
        };
        Content c(actions);
        DrawerContent::Input in;
        in.groupsEmpty = false;
        in.open = true;
        c.content->apply(in);
        Node* first = c.content->body();
        // The same input again must leave the body in place; the pointer comparison shows that it
        // is the same node.
        c.content->apply(in);
        QCOMPARE(c.content->body(), first);
        in.kind = ShelfLayoutKind::stacks;
        c.content->apply(in);  // outside an animation: replaced at once, no ghost
        // One arrangement for the first kind and one for stacks. The repeated apply in between
        // asked for none.
        QCOMPARE(made, 2);
        QCOMPARE(c.content->children().front()->children().size(), std::size_t(1));

        // The last item goes on the open display: the notice folds in over a fading ghost.
        in.groupsEmpty = true;
        c.content->apply(in);
        // The content's first child holds the current body and, during a change, the one fading
        // out: two children mean that a ghost is still there.
        QCOMPARE(c.content->children().front()->children().size(), std::size_t(2));
        // Moves the clock past the end of the fade; after the driver's tick only the new body is
        // left.
        c.time.advance(3);
        c.canvas.driver().tick();
        QCOMPARE(c.content->children().front()->children().size(), std::size_t(1));

        // Behind a closed drawer the same change is not animated.
        in.open = false;
        in.groupsEmpty = false;
        // From the notice back to the groups, with the drawer closed: the old body goes in the
        // same call, so no time has to pass before the check.
        c.content->apply(in);
        QCOMPARE(c.content->children().front()->children().size(), std::size_t(1));
    }
};

VIREKO_TEST(DrawerContentTest)
#include "DrawerContentTest.moc"
