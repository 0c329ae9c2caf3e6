// The preview scene player on a fake clock, and one still frame of each preview checked for its shape.
#include "app/settings/ScenePlayer.h"
#include "app/settings/ShelfPreview.h"
#include "core/display/DisplayStyle.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

// Runs preview scenes against a plain double used as the clock: a case sets the time, calls tick()
// to let due steps happen, and reads the scene's fields with value(). The first cases hand a
// script straight to a ScenePlayer, where the PlayKey decides whether play() starts over. The
// later ones go through ShelfPreview, which makes its own key from visibility, reduced motion and
// preferences. The last case grabs still pictures and compares a few pixels.
const Rect screen(0, 0, 1512, 982);
const Motion::Context ctx{1, false, false};

// Here y grows upward: the notch spans 950 to 950 + 32 = 982, the screen's top edge. It is centred
// too, with 663 on its left and 1512 - 663 - 186 = 663 on its right.
PreviewDisplay notchDisplay()
{
    return PreviewDisplay::describe(screen, Rect(0, 70, 1512, 880),
                                    NotchGeometry{screen, Rect(663, 950, 186, 32)},
                                    DisplayStyleChoice::notch(), DockSide::bottom);
}

StyleScene::Input hotkey()
{
    return {LayoutChoice::rail, 120, false};
}

}  // namespace

class ScenePlayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepsRunAtTheirTimes()
    {
        // The player's clock reads this variable by reference, so assigning to it moves time. It
        // is declared before the player and so outlives it.
        double now = 0;
        ScenePlayer player([&now] { return now; });
        const PlayKey key{true, false, u"a"_qs};
        QVERIFY(player.play(key, StyleScene::script(notchDisplay(), hotkey(), key, ctx), 1));
        QCOMPARE(player.value(SceneField::progress), 0.0);
        QCOMPARE(player.value(SceneField::pressed), 0.0);
        // Waiting for the first beat: a timer for the step, nothing moving.
        QVERIFY(player.timerActive());
        // Just short of the first beat at 1.0, so this tick must change nothing.
        now = 0.99;
        player.tick();
        QCOMPARE(player.value(SceneField::pressed), 0.0);
        now = 1.0;
        player.tick();
        QCOMPARE(player.value(SceneField::pressed), 1.0);
        // No tick here: value() works out the moving field from the clock alone. The motion began
        // with the step at 1.0, and 0.6 s later it must be past halfway.
        now = 1.6;
        QVERIFY(player.value(SceneField::progress) > 0.5);
        // Key cap hidden after the open rest, drawer closed after the next half second, and round again.
        now = 2.81;
        player.tick();
        QCOMPARE(player.value(SceneField::pressed), 0.0);
        // 3.31 is half a second after the tick at 2.81. The closing starts here and has 0.89 s to
        // run before the check at 4.2, which again reads the value without a tick.
        now = 3.31;
        player.tick();
        now = 4.2;
        QVERIFY(player.value(SceneField::progress) < 0.05);
        // One second after the closing step, the same wait as before the first press, so the key
        // cap shows again.
        now = 4.31;
        player.tick();
        QCOMPARE(player.value(SceneField::pressed), 1.0);
    }

    void waitsFollowTheMotionScale()
    {
        double now = 0;
        ScenePlayer player([&now] { return now; });
        const PlayKey key{true, false, u"a"_qs};
        // The last argument stretches the waits: at 2, the beat that came at 1.0 comes at 2.0. The
        // tick at 1.5 would already have pressed the key at a scale of 1.
        player.play(key, StyleScene::script(notchDisplay(), hotkey(), key, ctx), 2);
        now = 1.5;
        player.tick();
        QCOMPARE(player.value(SceneField::pressed), 0.0);
        now = 2.0;
        player.tick();
        QCOMPARE(player.value(SceneField::pressed), 1.0);
    }

    void aNewKeyRestartsAndTheSameKeyDoesNot()
    {
        double now = 0;
        ScenePlayer player([&now] { return now; });
        const PlayKey key{true, false, u"a"_qs};
        player.play(key, StyleScene::script(notchDisplay(), hotkey(), key, ctx), 1);
        now = 1.0;
        player.tick();
        // The generation goes up by one when a scene starts over. An equal key makes play() return
        // false and leaves both the count and the current values alone, even though a freshly
        // built script is passed.
        const int generation = player.generation();
        QVERIFY(!player.play(key, StyleScene::script(notchDisplay(), hotkey(), key, ctx), 1));
        QCOMPARE(player.generation(), generation);
        QCOMPARE(player.value(SceneField::pressed), 1.0);

        // Only the text differs from the first key, and that is enough to restart. The press made
        // at 1.0 is dropped and the fields return to the scene's starting values.
        const PlayKey other{true, false, u"b"_qs};
        QVERIFY(player.play(other, StyleScene::script(notchDisplay(), hotkey(), other, ctx), 1));
        QCOMPARE(player.generation(), generation + 1);
        QCOMPARE(player.value(SceneField::pressed), 0.0);
    }

    void stillScenesLeaveNoTimer()
    {
        double now = 0;
        ScenePlayer player([&now] { return now; });
        // The second member asks for reduced motion. Even with playing set, the scene goes
        // straight to its end value, progress 1, and has no step left to wait for.
        const PlayKey reduced{true, true, u"a"_qs};
        player.play(reduced, StyleScene::script(notchDisplay(), {}, reduced, ctx), 1);
        QCOMPARE(player.value(SceneField::progress), 1.0);
        QVERIFY(!player.running());
        QVERIFY(!player.timerActive());

        // Reduce motion turned on in the middle of a scene stops it at once.
        const PlayKey key{true, false, u"a"_qs};
        player.play(key, StyleScene::script(notchDisplay(), {}, key, ctx), 1);
        QVERIFY(player.timerActive());
        player.play(reduced, StyleScene::script(notchDisplay(), {}, reduced, ctx), 1);
        QVERIFY(!player.timerActive());
        QCOMPARE(player.value(SceneField::pointing), 0.0);
    }

    void playsOnlyWhileItsWindowShows()
    {
        // The window owns the preview as its Qt parent and deletes it, so the bare new below needs
        // no matching delete.
        QWidget window;
        auto* preview = new ShelfPreview(ShelfPreview::Scene::style, {}, &window);
        preview->setDisplay(notchDisplay());
        preview->setReduceMotion(false);
        preview->setPreferences(Preferences{});
        QVERIFY(!preview->key().playing);
        window.show();
        // Checked right after show() with no event loop in between, so the preview has to react
        // within the call itself. The same holds for hide() below.
        QVERIFY(preview->key().playing);
        QVERIFY(preview->player().running());
        window.hide();
        QVERIFY(!preview->key().playing);
        QVERIFY(!preview->player().running());
        QVERIFY(!preview->player().timerActive());
        window.show();
        // The window is visible again at this point, so it is reduced motion alone that stops the
        // player.
        preview->setReduceMotion(true);
        QVERIFY(!preview->player().running());
    }

    void aNewStrengthMovesTheLitGlowWithoutARestart()
    {
        double now = 0;
        // This preview is not put in a shown window, so setPlaying(true) below is what sets it
        // going.
        ShelfPreview preview(ShelfPreview::Scene::signal, [&now] { return now; });
        preview.setDisplay(notchDisplay());
        preview.setReduceMotion(false);
        Preferences prefs;
        prefs.glowStrength = GlowStrength::subtle;
        preview.setPreferences(prefs);
        preview.setPlaying(true);
        now = 1.0;
        preview.player().tick();
        now = 4.0;  // After the pulse, breathing at rest.
        preview.player().tick();
        QVERIFY(std::abs(preview.player().value(SceneField::glow) - 0.6) < 0.01);
        const int generation = preview.player().generation();
        // Strength is kept out of what restarts a scene: the generation stays the same while the
        // resting glow moves from 0.6 to 0.85.
        prefs.glowStrength = GlowStrength::strong;
        preview.setPreferences(prefs);
        QCOMPARE(preview.player().generation(), generation);
        // The wait is multiplied by the global motion scale so that the change has finished
        // whatever that scale is. No tick is needed, as no step is involved.
        now = 4.0 + Motion::scale() * 0.8;
        QVERIFY(std::abs(preview.player().value(SceneField::glow) - 0.85) < 0.01);

        // Other signal settings restart the scene.
        prefs.glowPulses = 3;
        preview.setPreferences(prefs);
        QCOMPARE(preview.player().generation(), generation + 1);
    }

    void stillFramesHaveTheirShape()
    {
        double now = 0;
        // The style preview's still picture: the drawer open below the top edge, dark against the wallpaper.
        ShelfPreview style(ShelfPreview::Scene::style, [&now] { return now; });
        style.setDisplay(notchDisplay());
        style.setPreferences(Preferences{});
        style.setPlaying(false);
        QImage picture = style.grab().toImage();
        // Maps screen coordinates into the small picture, where y grows downward, so minY() of the
        // mapped drawer is its upper edge.
        const MiniSpace sp = style.space();
        const Rect drawer = sp.map(
            notchDisplay().layout.drawerRect(notchDisplay().layout.drawerSize(ShelfLayoutKind::rail), 0));
        // The mapped screen sits centred in a 160 by 100 picture. A mapped width of 150, for
        // example, would leave an offset of (160 - 150) / 2 = 5 on each side.
        const double dx = (160 - sp.size().width) / 2;
        const double dy = (100 - sp.size().height) / 2;
        // One sample lies 2 pixels inside the drawer's upper edge and the other 10 pixels below
        // its lower edge. The second is judged relative to the first, so the exact wallpaper
        // colour does not matter.
        const QColor inside = picture.pixelColor(int(drawer.midX() + dx), int(drawer.minY() + dy + 2));
        const QColor below = picture.pixelColor(int(drawer.midX() + dx), int(drawer.maxY() + dy + 10));
        QVERIFY(inside.lightness() < 40);
        QVERIFY(below.lightness() > inside.lightness() + 20);

        // The signal preview's still glow: warm light under the notch.
        ShelfPreview signal(ShelfPreview::Scene::signal, [&now] { return now; });
        signal.setDisplay(notchDisplay());
        signal.setPreferences(Preferences{});
        signal.setPlaying(false);
        picture = signal.grab().toImage();
        // Both samples are in the middle column, 80 of 160: one near the top under the notch, one
        // near the bottom. Warm means red exceeds blue by more than 10; far from the glow it may
        // exceed it by at most 5.
        const QColor glow = picture.pixelColor(80, 24);
        const QColor far = picture.pixelColor(80, 95);
        QVERIFY2(glow.red() > glow.blue() + 10, qPrintable(glow.name()));
        QVERIFY(far.red() <= far.blue() + 5);
    }
};

VIREKO_TEST(ScenePlayerTest)
#include "ScenePlayerTest.moc"
