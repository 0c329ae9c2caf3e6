// The settings previews' scenes: their lengths, still pictures, viewports and pointer places.
#include "core/display/DisplayStyle.h"
#include "core/settings/PreviewScene.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

// Checks the scripts that play the settings previews, and where each scene puts its viewport and
// its pointer. A scene turns a PreviewDisplay, its input and a PlayKey into a SceneScript: start
// steps that set up the picture, then loop steps that repeat it. A step carries field changes and
// a wait, and a later change to a field replaces an earlier one. A key that does not play gives
// start steps alone, which have to set a complete still picture.
Q_DECLARE_METATYPE(vireko::SceneScript)

using namespace vireko;

namespace {

const Rect screen(0, 0, 1512, 982);
const Motion::Context ctx{1, false, false};
// Three keys for the two flags: the first says whether the preview plays, the second asks for
// reduced motion. The text is left empty, as these tests look at the scripts and not at how keys
// compare.
const PlayKey playing{true, false, {}};
const PlayKey hidden{false, false, {}};
const PlayKey reduced{true, true, {}};

// Leaves room for a menu bar but no inset for a dock. Without the notch flag, a notch choice gives
// the hover notch instead of the real one.
PreviewDisplay display(const DisplayStyleChoice& choice, bool notch = false)
{
    const NotchGeometry g{screen, notch ? std::optional<Rect>(Rect(663, 950, 186, 32)) : std::nullopt};
    return PreviewDisplay::describe(screen, Rect(0, 0, 1512, 950), g, choice, DockSide::bottom);
}

// The value a field has after the given steps, or nan when none sets it.
double valueAfter(const std::vector<SceneStep>& steps, SceneField field)
{
    double v = std::nan("");
    for (const SceneStep& s : steps)
        for (const SceneChange& c : s.changes)
            if (c.field == field) v = c.value;
    return v;
}

}  // namespace

class PreviewSceneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loopLengths_data()
    {
        QTest::addColumn<SceneScript>("script");
        QTest::addColumn<double>("length");
        const PreviewDisplay notch = display(DisplayStyleChoice::notch(), true);
        const PreviewDisplay virt = display(DisplayStyleChoice::notch());
        const PreviewDisplay bottom = display(DisplayStyleChoice::pill(PillSide::bottom));
        const PreviewDisplay left = display(DisplayStyleChoice::pill(PillSide::left));
        using SI = SignalScene::Input;
        using YI = StyleScene::Input;
        // Stacks take 4.72 s under the notch and on a side pill alike. The rail's loop is longer,
        // at 6.6 s, because it makes two passes.
        QTest::newRow("layout stacks")
            << LayoutScene::script(notch, LayoutChoice::stacks, playing, ctx) << 4.72;
        QTest::newRow("layout side stacks")
            << LayoutScene::script(left, LayoutChoice::stacks, playing, ctx) << 4.72;
        QTest::newRow("layout rail, two passes")
            << LayoutScene::script(notch, LayoutChoice::rail, playing, ctx) << 6.6;
        // The last input asks for the pile, but this display has a notch and the loop stays short
        // at 3.02 s. The next row gives the same input to a bottom pill and gets 6.8 s.
        QTest::newRow("count") << SignalScene::script(notch, SI{ArrivalSignal::count, {}, 2, true}, playing,
                                                      ctx)
                               << 3.02;
        QTest::newRow("count with pile")
            << SignalScene::script(bottom, SI{ArrivalSignal::count, {}, 2, true}, playing, ctx) << 6.8;
        // With the pile out, the length is the same 6.8 s as for the count signal, even with three
        // pulses asked for.
        QTest::newRow("glow with pile")
            << SignalScene::script(bottom, SI{ArrivalSignal::glow, {}, 3, true}, playing, ctx) << 6.8;
        // The base length without pulses. The three pulses of the next row add 5.32 - 3.64 = 1.68
        // s.
        QTest::newRow("glow, 0 pulses")
            << SignalScene::script(notch, SI{ArrivalSignal::glow, {}, 0, false}, playing, ctx) << 3.64;
        QTest::newRow("glow, 3 pulses")
            << SignalScene::script(notch, SI{ArrivalSignal::glow, {}, 3, false}, playing, ctx) << 5.32;
        // With the pile switched off a pill falls back to pulsing, so the pulse count matters
        // again.
        QTest::newRow("pill without pile pulses")
            << SignalScene::script(bottom, SI{ArrivalSignal::glow, {}, 2, false}, playing, ctx) << 4.48;
        QTest::newRow("hover notch 120 ms") << StyleScene::script(notch, YI{}, playing, ctx) << 3.62;
        // The hover delay is given in milliseconds while the script's waits are in seconds, so 600
        // adds 0.6 s to the loop.
        QTest::newRow("hover pill 600 ms")
            << StyleScene::script(bottom, YI{LayoutChoice::rail, 600, true}, playing, ctx) << 4.25;
        QTest::newRow("virtual notch 60 ms")
            << StyleScene::script(virt, YI{LayoutChoice::rail, 60, true}, playing, ctx) << 3.7;
        // Opening by hot key needs no hover first, which makes this loop 0.32 s shorter than the
        // default hover row on the same notch.
        QTest::newRow("hot key") << StyleScene::script(notch, YI{LayoutChoice::rail, 120, false}, playing,
                                                       ctx)
                                 << 3.3;
    }
    void loopLengths()
    {
        QFETCH(SceneScript, script);
        QFETCH(double, length);
        // A length is made up of many short waits, so rounding is allowed for, though far less
        // than any single wait.
        QVERIFY2(std::abs(script.loopLength() - length) < 1e-9,
                 qPrintable(QString::number(script.loopLength())));
        // The last start step holds the opening picture for a beat before the loop begins. It also
        // means that start may never be empty.
        QCOMPARE(script.start.back().wait, Motion::previewBeat);
    }

    void stillPictures()
    {
        const PreviewDisplay notch = display(DisplayStyleChoice::notch(), true);
        // Being hidden and reduced motion are separate reasons to stand still, and both must lead
        // to the same picture.
        for (const PlayKey& key : {hidden, reduced}) {
            const SceneScript layout = LayoutScene::script(notch, LayoutChoice::stacks, key, ctx);
            QVERIFY(layout.loop.empty());
            // Zero has to be set explicitly here: a field that start left out would read as nan
            // and fail.
            QCOMPARE(valueAfter(layout.start, SceneField::beat), 0.0);
            QCOMPARE(valueAfter(layout.start, SceneField::lifted), 0.0);

            const SceneScript count =
                SignalScene::script(notch, {ArrivalSignal::count, GlowStrength::strong, 1, false}, key, ctx);
            QVERIFY(count.loop.empty());
            // The still picture shows the signal as arrived: a count of 3, the badge's settled
            // trailing space of 24 and a strong glow of 0.85. A picture at rest would not tell the
            // user what the setting does.
            QCOMPARE(valueAfter(count.start, SceneField::count), 3.0);
            QCOMPARE(valueAfter(count.start, SceneField::trailing), 24.0);
            QCOMPARE(valueAfter(count.start, SceneField::glow), 0.85);

            const SceneScript style = StyleScene::script(notch, {}, key, ctx);
            QVERIFY(style.loop.empty());
            // The style is pictured with the drawer fully open and the pointer not pointing, which
            // is where a played hover would lead.
            QCOMPARE(valueAfter(style.start, SceneField::progress), 1.0);
            QCOMPARE(valueAfter(style.start, SceneField::pointing), 0.0);
        }
    }

    void countSignalPopsAndSettles()
    {
        const PreviewDisplay notch = display(DisplayStyleChoice::notch(), true);
        const SceneScript s = SignalScene::script(notch, {ArrivalSignal::count, {}, 1, false}, playing, ctx);
        // Builds a shorter list from the first two steps to read the state part way through. The
        // loop needs at least three steps for these checks.
        QCOMPARE(valueAfter({s.loop.begin(), s.loop.begin() + 2}, SceneField::trailing), 30.0);
        // The overshoot of 30 is held for one peek step before the third step brings it down to
        // 24.
        QCOMPARE(s.loop[1].wait, Motion::peekStep);
        QCOMPARE(valueAfter({s.loop.begin(), s.loop.begin() + 3}, SceneField::trailing), 24.0);
        // The loop ends with the space closed again, so the next pass can start without a jump.
        QCOMPARE(valueAfter(s.loop, SceneField::trailing), 0.0);
    }

    void pileStaysOutFourSeconds()
    {
        const PreviewDisplay bottom = display(DisplayStyleChoice::pill(PillSide::bottom));
        const SceneScript s = SignalScene::script(bottom, {ArrivalSignal::glow, {}, 3, true}, playing, ctx);
        double out = 0;
        for (const SceneStep& step : s.loop) {
            // A step that does not mention peeking gives nan, which is not equal to 0, so its wait
            // still counts. The sum stops before the step that puts the pile away, because a
            // step's changes come before its wait.
            if (valueAfter({step}, SceneField::peeking) == 0.0) break;
            out += step.wait;
        }
        QCOMPARE(out, Motion::peekSpacing);
        // The pile must come out in the very first step, or the sum above would include time
        // before it was visible.
        QCOMPARE(valueAfter({s.loop.front()}, SceneField::peeking), 1.0);
    }

    void detailsChangeWithWhatTheScenesShow()
    {
        const PreviewDisplay notch = display(DisplayStyleChoice::notch(), true);
        const PreviewDisplay bottom = display(DisplayStyleChoice::pill(PillSide::bottom));
        const SignalScene::Input a{ArrivalSignal::glow, GlowStrength::subtle, 2, false};
        SignalScene::Input b = a;
        b.strength = GlowStrength::strong;
        // The glow's strength is not part of the detail, so changing it alone leaves the detail as
        // it was.
        QCOMPARE(SignalScene::detail(notch, a), SignalScene::detail(notch, b));
        b.pulses = 3;
        // b now differs in strength and pulses, but strength was just shown to make no difference,
        // so the pulses are what changes the detail.
        QVERIFY(SignalScene::detail(notch, a) != SignalScene::detail(notch, b));
        // The same input on another display style also counts as a different scene.
        QVERIFY(SignalScene::detail(notch, a) != SignalScene::detail(bottom, a));
        QVERIFY(LayoutScene::detail(notch, ShelfLayoutKind::rail) !=
                LayoutScene::detail(notch, ShelfLayoutKind::stacks));
        StyleScene::Input c;
        StyleScene::Input d = c;
        d.hover = false;
        // The inputs differ in hover alone, so opening by hover and by hot key must be told apart.
        QVERIFY(StyleScene::detail(notch, c) != StyleScene::detail(notch, d));
    }

    void viewports()
    {
        const PreviewDisplay notch = display(DisplayStyleChoice::notch(), true);
        const MiniSpace signal = SignalScene::space(notch);
        QCOMPARE(signal.scale, 0.6);
        // At a zoom of 0.6 the 160 wide picture spans 266.67 of the screen. Half of that, 160 /
        // 1.2 = 133.33, is taken from the notch's centre at 756, which gives 622.67.
        QVERIFY(std::abs(signal.viewport.minX() - (756 - 160 / 1.2)) < 1e-9);
        // The viewport reaches the top of the screen, so the notch sits right at the picture's
        // upper edge.
        QVERIFY(std::abs(signal.viewport.maxY() - 982) < 1e-9);

        const PreviewDisplay wide =
            PreviewDisplay::describe(Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080),
                                     NotchGeometry{Rect(0, 0, 1920, 1080), std::nullopt},
                                     DisplayStyleChoice::notch(), DockSide::bottom);
        // The whole width has to fit, so the zoom is 160 / 1920, or about 0.083. At that zoom the
        // screen is 90 high, which fits into the picture's 100.
        QCOMPARE(StyleScene::space(wide).scale, 160.0 / 1920);

        // Rail and stacks share the zoom; the side pill hugs its edge.
        QCOMPARE(LayoutScene::space(notch, ShelfLayoutKind::rail).scale,
                 LayoutScene::space(notch, ShelfLayoutKind::stacks).scale);
        const PreviewDisplay left = display(DisplayStyleChoice::pill(PillSide::left));
        const MiniSpace side = LayoutScene::space(left, ShelfLayoutKind::column);
        QCOMPARE(side.viewport.minX(), 0.0);
        const Rect drawer = left.layout.drawerRect(left.layout.drawerSize(ShelfLayoutKind::column), 0);
        // The zoom fits the drawer's height plus a margin of 80 into the picture's 100. A drawer
        // 320 high, for example, would give 100 / 400 = 0.25.
        QVERIFY(std::abs(side.scale - 100 / (drawer.height() + 80)) < 1e-9);
    }

    void pointerTargetsInTheDrawer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("next");
        // Both offsets are in unscaled units from the drawer's top left corner, with y going down.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The notch is 32 high, so the rail rows sit below it.
        QTest::newRow("rail first") << int(ShelfLayoutKind::rail) << false << 104.0 << 58.0;
        // The second target is 42 further down at the same x, so the pointer moves straight from
        // one rail row to the next.
        QTest::newRow("rail second") << int(ShelfLayoutKind::rail) << true << 104.0 << 100.0;
        QTest::newRow("stacks") << int(ShelfLayoutKind::stacks) << false << 317.0 << 80.0;
    }
    void pointerTargetsInTheDrawer()
    {
        QFETCH(int, kind);
        QFETCH(bool, next);
        QFETCH(double, x);
        QFETCH(double, y);
        const PreviewDisplay notch = display(DisplayStyleChoice::notch(), true);
        const auto k = ShelfLayoutKind(kind);
        const MiniSpace sp = LayoutScene::space(notch, k);
        // Maps the open drawer into the picture first. The flip happens in the mapping, so minY is
        // the drawer's top and the row's y can simply be added.
        const Rect drawer = sp.map(notch.layout.drawerRect(notch.layout.drawerSize(k), 0));
        const Point p = LayoutScene::pointerTarget(notch, k, sp, next);
        // The offset is scaled by the same zoom as the drawer, so the pointer stays on its row
        // whatever the viewport.
        QVERIFY(std::abs(p.x - (drawer.minX() + x * sp.scale)) < 1e-9);
        QVERIFY(std::abs(p.y - (drawer.minY() + y * sp.scale)) < 1e-9);
    }

    void hoverPointerStaysInsideThePicture()
    {
        // Covers the hover notch and the three pill sides, since each one puts the pointer near a
        // different edge of the picture.
        for (const DisplayStyleChoice& choice :
             {DisplayStyleChoice::notch(), DisplayStyleChoice::pill(PillSide::left),
              DisplayStyleChoice::pill(PillSide::right), DisplayStyleChoice::pill(PillSide::bottom)}) {
            const PreviewDisplay d = display(choice);
            const MiniSpace sp = StyleScene::space(d);
            const Point p = StyleScene::pointerTarget(d, sp);
            // The wider margins at the right and bottom, 7 and 11 against 1, leave room for a
            // pointer that extends that way from its tip. In a 160 × 100 picture x may reach 153
            // and y 89.
            QVERIFY(p.x >= 1 && p.x <= sp.size().width - 7);
            QVERIFY(p.y >= 1 && p.y <= sp.size().height - 11);
        }
    }
};

// As in any source file that defines a Q_OBJECT class, the moc include must stay below the class
// it describes.
VIREKO_TEST(PreviewSceneTest)
#include "PreviewSceneTest.moc"
