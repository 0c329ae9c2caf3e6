// Every arrangement bound to the real shelf model: a fold that the model makes inside its change animation
// turns the caption's chevron and moves the sections below with that animation in the session rail and in
// the edge column alike, on the display whose drawer is open.
#include "app/canvas/Canvas.h"
#include "tests/support/views/ManualTimeline.h"
#include "app/items/QtItemPorts.h"
#include "app/items/ShelfArrangements.h"
#include "app/items/TurnCaptionNode.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/motion/Motion.h"
#include "tests/support/MemorySettings.h"
#include "tests/support/ShelfSnapshots.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

namespace {

// Runs arrangements from shelfArrangements against a live ShelfModelAdapter instead of hand-made
// state. Both tests first give the model a layout for this display, report its drawer as changed
// and apply a snapshot, then insert the arrangement into a canvas. One folds a section through the
// model and samples the captions found in the node tree before, during and after the motion. The
// other takes the arrangement away, destroys the model and then runs the event loop.
constexpr std::uint32_t display = 1;

// Walks the tree depth first, adding a node before its children, so captions come out in child
// order. The fold test relies on that when it takes index 0 as the folded section and index 1 as
// the one below.
void collect(Node& node, std::vector<TurnCaptionNode*>& out)
{
    if (auto* caption = dynamic_cast<TurnCaptionNode*>(&node)) out.push_back(caption);
    for (const auto& child : node.children())
        collect(*child, out);
}

// The pointers are borrowed from the tree. The test collects them again after each later render
// instead of keeping old ones, which a rebuilt node would leave dangling.
std::vector<TurnCaptionNode*> captions(Node& root)
{
    std::vector<TurnCaptionNode*> out;
    collect(root, out);
    return out;
}

}  // namespace

class ArrangementBindingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldAnimatesInEveryArrangement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        // The layout kind travels through the table as an int and is cast back when the
        // arrangement is made.
        QTest::newRow("session rail") << int(ShelfLayoutKind::rail) << QSize(900, 420);
        QTest::newRow("edge column") << int(ShelfLayoutKind::column) << QSize(480, 700);
    }
    void foldAnimatesInEveryArrangement()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QTemporaryDir home;
        MemorySettings settings;
        // Home and support directory both lie in the temporary directory, which is removed with
        // the test. Locals are destroyed in reverse order, so the canvas and its nodes go before
        // this adapter, and the adapter before its settings.
        ShelfModelAdapter adapter(
            settings, {{"HOME", home.path()}, {"VIREKO_SUPPORT_DIR", home.path() + "/support"}}, 1.0,
            qtItemPorts());
        ShelfModel& model = adapter.model();
        model.setLayouts({{display, DisplayLayout(DisplayStyle::notch(), Rect(0, 0, 1440, 900))}});
        model.drawerChanged(display);
        model.apply(test::shelfSnapshot({.sessions = 2, .items = 12, .perPrompt = 3}));
        QCOMPARE(model.openScreen(), std::optional<std::uint32_t>(display));

        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(size);
        const auto make = shelfArrangements(adapter, display, [] { return Date(802008000.0); });
        Node& arrangement = canvas.root().insert(make(ShelfLayoutKind(kind)), 0);
        arrangement.setFrame(QRectF(QPointF(), QSizeF(size)));
        canvas.render();
        canvas.render();

        std::vector<TurnCaptionNode*> shown = captions(arrangement);
        QVERIFY(shown.size() >= 2);
        // This must be the id of the first caption shown; folding another turn would leave the
        // chevron at index 0 unturned.
        const QString first = QStringLiteral("s1-p1");
        const double from = shown[1]->canvasRect().top();
        QCOMPARE(shown[0]->chevronTurn(), 0.0);

        model.toggleFold(first);
        time.advance(0.08);
        canvas.render();
        shown = captions(arrangement);
        QVERIFY(shown.size() >= 2);
        const double midTurn = shown[0]->chevronTurn();
        const double mid = shown[1]->canvasRect().top();
        // Three seconds is far beyond the motion, so this sample gives the end position that the
        // middle one is compared with.
        time.advance(3);
        canvas.render();
        shown = captions(arrangement);
        const double to = shown[1]->canvasRect().top();
        QCOMPARE(shown[0]->chevronTurn(), 1.0);
        QVERIFY2(to < from - 50, qPrintable(QStringLiteral("%1 → %2").arg(from).arg(to)));
        // Partway through the model's animation: neither jumped to its end.
        QVERIFY2(midTurn > 0.05 && midTurn < 0.95, qPrintable(QString::number(midTurn)));
        // The margins of 1 rule out a section still at its start or already at its end: moving
        // from 200 to 120, it must be between 121 and 199 here.
        QVERIFY2(mid < from - 1 && mid > to + 1, qPrintable(QStringLiteral("%1 < %2 < %3").arg(to).arg(mid).arg(from)));
    }

    // The stacks tell the model on the next turn that their shown items went; by then the model may be gone
    // too (the program ending), and that word must go nowhere.
    void stacksThatGoOutliveNoModel()
    {
        QTemporaryDir home;
        MemorySettings settings;
        // Held by pointer so that the model can be destroyed while the canvas is still alive.
        auto adapter = std::make_unique<ShelfModelAdapter>(
            settings, Env::Environment{{"HOME", home.path()}, {"VIREKO_SUPPORT_DIR", home.path() + "/support"}},
            1.0, qtItemPorts());
        adapter->model().setLayouts({{display, DisplayLayout(DisplayStyle::notch(), Rect(0, 0, 1440, 900))}});
        adapter->model().drawerChanged(display);
        adapter->model().apply(test::shelfSnapshot({.sessions = 2, .items = 12, .perPrompt = 3}));
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(1200, 240);
        Node& stacks = canvas.root().insert(shelfArrangements(*adapter, display, {})(ShelfLayoutKind::stacks), 0);
        stacks.setFrame(QRectF(0, 0, 1200, 240));
        canvas.render();
        time.advance(1);
        canvas.render();
        // Makes sure the model has items recorded as visible; otherwise the stacks would have
        // nothing to report when they go.
        QVERIFY(!adapter->model().visibility().visible(display).empty());
        // The order matters: the stacks leave while the model still exists, the model is destroyed
        // next, and only then does the event loop deliver what was queued. Getting through that
        // without touching the dead model is the whole check.
        canvas.root().take(stacks);
        adapter.reset();
        QCoreApplication::processEvents();
    }
};

VIREKO_TEST(ArrangementBindingTest)
#include "ArrangementBindingTest.moc"
