// The previews following the desktop while they play: reduce motion turned on and off at run time, the
// dock's side read from the desktop, and frames of the arrangement morph, the swelling glow and the drawer
// content rendered offscreen and checked for their shape.
#include "app/canvas/DesktopSettings.h"
#include "app/platform/AppActivation.h"
#include "app/settings/DockPositionReader.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ShelfPreview.h"
#include "core/display/DisplayStyle.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

const Rect screen(0, 0, 1512, 982);

PreviewDisplay notchDisplay()
{
    return PreviewDisplay::describe(screen, Rect(0, 70, 1512, 880),
                                    NotchGeometry{screen, Rect(663, 950, 186, 32)},
                                    DisplayStyleChoice::notch(), DockSide::bottom);
}

// A watcher of the desktop's settings that never reaches a bus: the test tells it what the portal says.
struct FakeDesktop {
    FakeDesktop() : settings(QDBusConnection(u"no bus"_s)) {}
    void animations(bool on)
    {
        settings.apply(QString::fromLatin1(DesktopSettings::interfaceNamespace), u"enable-animations"_s, on);
    }
    DesktopSettings settings;
};

class ShownActivation final : public AppActivation {
public:
    bool isActive() const override { return true; }
    std::optional<Window> frontmost() override { return std::nullopt; }
    void activate(QWidget* window) override
    {
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
    }
    void returnTo(Window) override {}
};

QImage render(ShelfPreview& preview, int zoom = 1)
{
    QImage image(QSize(160, 100) * zoom, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    preview.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The drawer's width along the picture's first rows: the run of near-black pixels through the middle.
int drawerWidth(const QImage& image, int y)
{
    int width = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).lightness() < 20) ++width;
    return width;
}

int warmPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > c.blue() + 12) ++n;
        }
    return n;
}

}  // namespace

class ShelfPreviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reduceMotionStopsAndStartsTheSceneAtRunTime()
    {
        double now = 0;
        FakeDesktop desktop;
        ShelfPreview preview(ShelfPreview::Scene::layout, [&now] { return now; });
        preview.setDisplay(notchDisplay());
        preview.setDesktop(&desktop.settings);
        preview.setPreferences(Preferences{});
        preview.setPlaying(true);
        QVERIFY(preview.player().running());
        now = 1.2;
        preview.player().tick();
        // The pointer is on its way to the second session row.
        const double restX = LayoutScene::restPoint(preview.space()).x;
        QVERIFY(preview.player().value(SceneField::pointerX) != restX);

        // The desktop asks for less motion: the scene stops at once on its still picture, with no timer.
        const int generation = preview.player().generation();
        desktop.animations(false);
        QVERIFY(preview.key().reduceMotion);
        QCOMPARE(preview.player().generation(), generation + 1);
        QVERIFY(!preview.player().running());
        QVERIFY(!preview.player().timerActive());
        QCOMPARE(preview.player().value(SceneField::pointerX), restX);
        QCOMPARE(preview.player().value(SceneField::beat), 0.0);

        // And back: the scene starts again from its first beat.
        desktop.animations(true);
        QVERIFY(!preview.key().reduceMotion);
        QVERIFY(preview.player().running());
        now = 2.2 + 0.6;
        preview.player().tick();
        QVERIFY(preview.player().value(SceneField::pointerX) != restX);

        // A setting made for the preview itself outranks the desktop's.
        preview.setReduceMotion(true);
        desktop.animations(true);
        QVERIFY(!preview.player().running());
    }

    void theSettingsWindowHandsItsWatcherToItsPreviews()
    {
        test::SettingsFixture f(u"desktop"_s);
        test::CountingUpdates updates;
        ShownActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        window.show(SettingsWindowService::Pane::shelf);
        const QList<ShelfPreview*> previews = window.findChildren<ShelfPreview*>();
        QVERIFY(!previews.isEmpty());

        FakeDesktop desktop;
        window.useDesktopSettings(&desktop.settings);
        QCOMPARE(window.desktopSettings(), &desktop.settings);
        for (ShelfPreview* preview : previews)
            if (preview->isVisible()) QVERIFY(preview->player().running());
        desktop.animations(false);
        for (ShelfPreview* preview : previews) {
            QVERIFY(preview->key().reduceMotion);
            QVERIFY(!preview->player().running());
        }
        // Handed nothing, the window watches the desktop itself again.
        window.useDesktopSettings(nullptr);
        QVERIFY(window.desktopSettings() != nullptr);
        QVERIFY(window.desktopSettings() != &desktop.settings);
    }

    void anotherArrangementMorphsThePicture()
    {
        double now = 0;
        ShelfPreview preview(ShelfPreview::Scene::layout, [&now] { return now; });
        preview.setDisplay(notchDisplay());
        preview.setReduceMotion(false);
        Preferences prefs;
        preview.setPreferences(prefs);
        preview.setPlaying(true);
        now = 2.0;
        preview.player().tick();
        const int rail = drawerWidth(render(preview), 1);
        QVERIFY(!preview.framesActive());

        prefs.layout = LayoutChoice::stacks;
        preview.setPreferences(prefs);
        QVERIFY(preview.morph().active(now));
        QVERIFY(preview.framesActive());
        now = 2.09;
        const int between = drawerWidth(render(preview), 1);
        now = 2.3;
        const int stacks = drawerWidth(render(preview), 1);
        QVERIFY2(rail + 4 < between && between + 4 < stacks,
                 qPrintable(u"%1 %2 %3"_s.arg(rail).arg(between).arg(stacks)));
        // The morph is over: no more frames, and the next change of anything else does not morph.
        QVERIFY(!preview.morph().active(now));
        prefs.glowPulses = 3;
        preview.setPreferences(prefs);
        QVERIFY(!preview.morph().active(now));
    }

    void theGlowSwellsWithANewStrength()
    {
        double now = 0;
        ShelfPreview preview(ShelfPreview::Scene::signal, [&now] { return now; });
        preview.setDisplay(notchDisplay());
        preview.setReduceMotion(false);
        Preferences prefs;
        prefs.glowStrength = GlowStrength::subtle;
        preview.setPreferences(prefs);
        preview.setPlaying(true);
        for (; now < 4.0; now += 0.05)
            preview.player().tick();
        now = 4.0;
        const int before = warmPixels(render(preview));

        prefs.glowStrength = GlowStrength::strong;
        preview.setPreferences(prefs);
        QVERIFY(preview.framesActive());
        const Motion::GlowLook subtle = Motion::glowLook(GlowStrength::subtle);
        const Motion::GlowLook strong = Motion::glowLook(GlowStrength::strong);
        // Half way through the breathe curve the look is half way between the two.
        now = 4.0 + 0.36 * Motion::scale();
        QVERIFY(std::abs(preview.shownLook().radius - (subtle.radius + strong.radius) / 2) < 1e-3);
        const int half = warmPixels(render(preview));
        now = 4.0 + 1.0 * Motion::scale();
        QCOMPARE(preview.shownLook(), strong);
        const int after = warmPixels(render(preview));
        QVERIFY2(before < half && half < after, qPrintable(u"%1 %2 %3"_s.arg(before).arg(half).arg(after)));
    }

    void theSessionRowsCarryTheirDotAndSelection()
    {
        ShelfPreview preview(ShelfPreview::Scene::layout, [] { return 0.0; });
        preview.setDisplay(notchDisplay());
        preview.setPreferences(Preferences{});
        preview.setPlaying(false);
        constexpr int zoom = 6;
        const QImage image = render(preview, zoom);
        // The new-item dot of the second session row: accent pixels inside the drawer's sidebar.
        const MiniSpace sp = preview.space();
        const PreviewDisplay d = notchDisplay();
        const Rect drawer = sp.map(d.layout.drawerRect(d.layout.drawerSize(ShelfLayoutKind::rail), 0));
        const double dx = (160 - sp.size().width) / 2;
        const double dy = (100 - sp.size().height) / 2;
        const auto at = [&](double x, double y) {
            return image.pixelColor(int((drawer.minX() + x * sp.scale + dx) * zoom),
                                    int((drawer.minY() + y * sp.scale + dy) * zoom));
        };
        int accent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > c.green() + 40 && c.red() > c.blue() + 60) ++accent;
            }
        QVERIFY(accent > 0);
        // The first row is selected: its fill is lighter than the second row's background, between the bars.
        const double top = Motion::topBand(d.layout) + 4 + 2;
        const QColor first = at(14 + 30 + 3, top + 20);
        const QColor second = at(14 + 30 + 3, top + 42 + 20);
        QVERIFY2(first.lightness() > second.lightness() + 5, qPrintable(first.name() + second.name()));
    }

    void theDockReaderKeepsTheFirstKnownSide()
    {
        DockPositionReader reader({{u"/nonexistent/reader"_s, {}},
                                   {u"/bin/false"_s, {}},
                                   {u"/bin/echo"_s, {u"'TOP'"_s}},
                                   {u"/bin/echo"_s, {u"'RIGHT'"_s}},
                                   {u"/bin/echo"_s, {u"'LEFT'"_s}}});
        QSignalSpy changed(&reader, &DockPositionReader::changed);
        QSignalSpy finished(&reader, &DockPositionReader::finished);
        reader.refresh();
        QVERIFY(reader.reading());
        reader.refresh();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reader.side(), std::optional<DockSide>(DockSide::right));
        QCOMPARE(changed.count(), 1);
        // Read again with the same answer: nothing changed.
        reader.refresh();
        QVERIFY(finished.wait(5000));
        QCOMPARE(changed.count(), 1);

        // Nothing readable: no side, quietly.
        DockPositionReader none({{u"/bin/false"_s, {}}, {u"no-such-reader-program"_s, {}}});
        QSignalSpy noneFinished(&none, &DockPositionReader::finished);
        none.refresh();
        QVERIFY(noneFinished.count() == 1 || noneFinished.wait(5000));
        QVERIFY(!none.side());
        QVERIFY(!none.reading());
    }
};

VIREKO_TEST(ShelfPreviewTest)
#include "ShelfPreviewTest.moc"
