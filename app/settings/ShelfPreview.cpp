// Painting the miniature display and shelf, and starting the scene whenever what it shows changes.
#include "app/settings/ShelfPreview.h"

#include "app/canvas/DesktopSettings.h"
#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/Halo.h"
#include "app/drawer/PeekPile.h"
#include "app/platform/ScreenSpace.h"
#include "app/settings/DockPositionReader.h"
#include "app/settings/SettingsWindow.h"
#include "core/display/DisplayStyle.h"
#include "core/display/DrawerGrowth.h"
#include "core/motion/ShelfMetrics.h"
#include "core/settings/HotkeyText.h"
#include "core/settings/MiniArrangement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace vireko {

namespace {

// Draws a small display with the shelf on it and animates it. The setters store an input and call
// restart, which gives the player a key and a script built from the same state; paintEvent then
// reads the player's current fields, turns them into a MiniShelfFrame and paints that. The change
// of arrangement and the change of glow look run beside the script, timed by the player's clock
// and repainted by a frame timer that runFrames starts and stops. Whether the scene plays follows
// the visibility of the widget and its window.
constexpr QSizeF box(160, 100);

// The dock's side depends on what the shared reader knows at the time of the call, so the same
// screen can give another result later. The constructor listens to the reader for that reason.
PreviewDisplay describe(const QScreen& screen, const DisplayStyleChoice& choice)
{
    const Rect frame = ScreenSpace::fromQt(screen.geometry());
    const Rect visible = ScreenSpace::visibleFrame(screen);
    // No display here has a camera housing: the notch choice pictures the virtual notch.
    return PreviewDisplay::describe(
        frame, visible, NotchGeometry{frame, std::nullopt}, choice,
        PreviewDisplay::dockSide(frame, visible, DockPositionReader::shared().side()));
}

void drawPointer(QPainter& p, QPointF at, bool pressed)
{
    // An arrow about 6.5 × 11, centred 3 right of and 5.5 below the pointer's place, its tip there.
    QPainterPath arrow;
    // The tip is the origin of the path, so the translation below puts it exactly on the given
    // point.
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 9.6);
    arrow.lineTo(2.5, 7.5);
    arrow.lineTo(4.3, 11);
    arrow.lineTo(5.6, 10.4);
    arrow.lineTo(3.9, 6.9);
    arrow.lineTo(6.6, 6.9);
    arrow.closeSubpath();
    p.save();
    p.translate(at);
    // Scaling after the translation shrinks the arrow towards its tip, so a press does not move
    // the point it marks. The height goes from 11 to 8.8.
    if (pressed) p.scale(0.8, 0.8);
    p.setPen(QPen(QColor(0, 0, 0, 204), 0.8));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.restore();
}

void drawKey(QPainter& p, QPointF centre, const QString& text)
{
    QFont font = p.font();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    const QSizeF t = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    // Padding is 5 at each side and 1 above and below, so text of 20 by 12 gets a cap of 30 by 14
    // around the same centre. The font, pen and brush stay changed on the painter; paintEvent
    // restores them after its last key cap.
    const QRectF r(centre.x() - t.width() / 2 - 5, centre.y() - t.height() / 2 - 1, t.width() + 10,
                   t.height() + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
}

QColor inkColor(MiniArrangement::Ink ink)
{
    using MiniArrangement::Ink;
    switch (ink) {
        case Ink::primaryText:
            return ShelfStyle::primaryText();
        case Ink::secondaryText:
            return ShelfStyle::secondaryText();
        case Ink::tertiaryText:
            return ShelfStyle::tertiaryText();
        case Ink::hairline:
            return ShelfStyle::hairline();
        case Ink::selectedRow:
            return ShelfStyle::rowSelected();
        case Ink::labelBackground:
            return ShelfStyle::labelBackground();
        case Ink::accent:
            return ShelfStyle::accent();
        case Ink::white:
            // White leaves the switch and shares the final return, which also catches a value
            // without a case.
            break;
    }
    return Qt::white;
}

// Opacity is worked into each mark's colour and not set on the painter, so it multiplies with
// whatever opacity the caller has already set.
void paintMarks(QPainter& p, const std::vector<MiniArrangement::Mark>& marks, double opacity)
{
    using MiniArrangement::Figure;
    p.setPen(Qt::NoPen);
    for (const MiniArrangement::Mark& m : marks) {
        // Each mark gets its own saved state, so its clip and rotation do not reach the next one.
        p.save();
        // The clip is set before the rotation and so stays upright while the mark turns inside it.
        // Intersecting keeps the caller's clip in force, such as the shelf's outline.
        if (m.clip) p.setClipRect(toQt(*m.clip), Qt::IntersectClip);
        if (m.rotation != 0) {
            // Moves the pivot to the origin, turns, and moves it back, so the pivot itself stays
            // where it was.
            p.translate(m.pivot.x, m.pivot.y);
            p.rotate(m.rotation);
            p.translate(-m.pivot.x, -m.pivot.y);
        }
        QColor c = inkColor(m.ink);
        // Three factors multiply: an ink alpha of 0.5, a mark at 0.8 and a fade of 0.5 give 0.2.
        // The clamp keeps the product in the range setAlphaF accepts.
        c.setAlphaF(float(std::clamp(c.alphaF() * m.opacity * opacity, 0.0, 1.0)));
        p.setBrush(c);
        const QRectF r = toQt(m.rect);
        switch (m.figure) {
            case Figure::rect:
                p.drawRect(r);
                break;
            case Figure::circle:
                p.drawEllipse(r);
                break;
            case Figure::capsule:
                p.drawPath(capsulePath(r));
                break;
            case Figure::roundedRect:
                p.drawRoundedRect(r, m.corner, m.corner);
                break;
        }
        p.restore();
    }
}

// Sets only the brush, so the caller must have cleared the pen or the tile gets an outline.
void thumb(QPainter& p, const QRectF& r, int variant, double corner)
{
    p.setBrush(QColor::fromRgbF(1, 1, 1, float(MiniArrangement::tileOpacity(variant))));
    p.drawRoundedRect(r, corner, corner);
}

}  // namespace

// look_ is initialised from prefs_, which works because prefs_ is declared before it in the class.
// Reordering those members would read preferences that are not yet constructed.
ShelfPreview::ShelfPreview(Scene scene, ScenePlayer::Clock clock, QWidget* parent)
    : QWidget(parent), scene_(scene), player_(std::move(clock)), look_(Motion::glowLook(prefs_.glowStrength))
{
    // The same size stands in box and in sizeHint; the three have to change together.
    setFixedSize(160, 100);
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&player_, &ScenePlayer::changed, this, qOverload<>(&QWidget::update));
    // 16 ms gives roughly 60 frames a second. The timer is not started here; runFrames does that
    // when something moves.
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &ShelfPreview::runFrames);
    // The dock's side may become known after the picture was first drawn.
    connect(&DockPositionReader::shared(), &DockPositionReader::changed, this, [this] {
        // A fixed display does not depend on the reader, so its scene is left to run on.
        if (fixed_) return;
        restart();
        update();
    });
}

void ShelfPreview::setPreferences(const Preferences& prefs)
{
    const double now = player_.now();
    const Preferences before = prefs_;
    // The old arrangement, viewport and drawer size must be taken before prefs_ is replaced,
    // because kind, shownSpace and display all read prefs_. They are the values at this moment, so
    // a change in the middle of a morph starts from what is on screen.
    const ShelfLayoutKind beforeKind = kind();
    const MiniSpace beforeSpace = shownSpace();
    const Size beforeDrawer = morph_.drawer(display().layout.drawerSize(beforeKind), now);
    prefs_ = prefs;
    // The first call has nothing earlier to move from, so it sets the glow's look at once in the
    // other branch.
    if (hasPrefs_) {
        // Another arrangement morphs the picture to it.
        if (scene_ == Scene::layout && before.layout != prefs.layout && kind() != beforeKind)
            morph_.start({beforeKind, beforeSpace, beforeDrawer}, Motion::filter(context()), now);
        // A new strength swells or shrinks the glow, and moves a lit glow to its level, without a restart.
        if (before.glowStrength != prefs.glowStrength) {
            look_.animate(Motion::glowLook(prefs.glowStrength), Motion::breathe(context()), now);
            // A glow that is at zero is left alone; only one already lit is moved to the new
            // level.
            if (scene_ == Scene::signal && player_.value(SceneField::glow) > 0)
                player_.set(SceneField::glow, Motion::glowOpacity(prefs.glowStrength),
                            Motion::breathe(context()));
        }
    } else {
        look_.set(Motion::glowLook(prefs.glowStrength));
    }
    hasPrefs_ = true;
    // Runs after prefs_ is replaced, since key and script are built from it. runFrames then starts
    // the timer if a morph or a new look was begun above.
    restart();
    runFrames();
    update();
}

void ShelfPreview::setDisplay(const std::optional<PreviewDisplay>& display)
{
    // An empty value returns to the display of the window's screen.
    fixed_ = display;
    restart();
}

void ShelfPreview::setPlaying(bool playing)
{
    // The flag is part of the key, so restart passes the change on to the player.
    playing_ = playing;
    restart();
}

void ShelfPreview::setReduceMotion(bool reduce)
{
    reduceMotion_ = reduce;
    restart();
}

void ShelfPreview::setDesktop(DesktopSettings* desktop)
{
    // followWindow calls this on each event it handles, so the same object must not be connected a
    // second time or restart the scene.
    if (desktop_ == desktop) return;
    // Drops the connections to the former object, so its changes no longer restart this preview.
    if (desktop_) disconnect(desktop_, nullptr, this, nullptr);
    desktop_ = desktop;
    if (desktop) {
        connect(desktop, &DesktopSettings::changed, this, [this] {
            restart();
            update();
        });
    }
    restart();
    update();
}

bool ShelfPreview::reduced() const
{
    // The widget's own setting wins, even when it is false; next comes the desktop object, then
    // the motion tokens. desktop_ is a QPointer and reads as null once its object is destroyed,
    // which leads to the last case.
    if (reduceMotion_) return *reduceMotion_;
    return desktop_ ? desktop_->reduceMotion() : Motion::reduceMotion();
}

Motion::Context ShelfPreview::context() const
{
    // The scene's animations follow the same setting as its key, whichever answers first after a change.
    return {Motion::scale(), reduced(), Motion::increaseContrast()};
}

void ShelfPreview::followWindow()
{
    QWidget* w = window();
    // The filter sits on one window at a time and moves along when the preview lands in another. A
    // preview without a parent is its own window and needs no filter, as its show and hide events
    // already lead here.
    if (w != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = w;
        if (w && w != this) w->installEventFilter(this);
    }
    // In any other kind of window the desktop set earlier stays in place.
    if (auto* settings = qobject_cast<SettingsWindow*>(w)) setDesktop(settings->desktopSettings());
    const bool shown = isVisible() && w && w->isVisible() && !w->isMinimized();
    // The dock's place is read again each time the picture of the real display comes on screen.
    if (shown && !playing_ && !fixed_) DockPositionReader::shared().refresh();
    setPlaying(shown);
}

// Called by the timer and after a change of preferences. It starts the timer when something moves
// and stops it when both the morph and the look are at rest, so an idle preview has no frame timer
// running.
void ShelfPreview::runFrames()
{
    const double now = player_.now();
    const bool moving = morph_.active(now) || look_.moving(now);
    if (!moving) {
        morph_.stop();
        frames_.stop();
    } else if (!frames_.isActive()) {
        frames_.start();
    }
    // Also runs on the call that stops the timer, so the final resting state gets painted.
    update();
}
void ShelfPreview::showEvent(QShowEvent*)
{
    followWindow();
}

void ShelfPreview::hideEvent(QHideEvent*)
{
    followWindow();
}

bool ShelfPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The result comes from the base class, which does not consume the event, so the window still
    // receives it.
    if (watched == watched_ && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show ||
                                event->type() == QEvent::Hide))
        followWindow();
    return QWidget::eventFilter(watched, event);
}

// Worked out afresh on each call, so moving the window to another screen shows in the next paint.
PreviewDisplay ShelfPreview::display() const
{
    if (fixed_) return PreviewDisplay(*fixed_);
    // Uses the primary screen when the window has none, and a standard display when there is no
    // screen at all.
    const QScreen* screen =
        window() && window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return PreviewDisplay::standard();
    return describe(*screen, prefs_.displayStyle);
}

ShelfLayoutKind ShelfPreview::kind() const
{
    // The arrangement drawn depends on the display's style as well as on the user's choice, so a
    // new style alone can change it.
    return resolve(display().layout.style(), prefs_.layout);
}

MiniSpace ShelfPreview::space() const
{
    const PreviewDisplay d = display();
    switch (scene_) {
        case Scene::layout:
            return LayoutScene::space(d, kind());
        case Scene::signal:
            return SignalScene::space(d);
        case Scene::style:
            break;
    }
    return StyleScene::space(d);
}

// The detail is built from the same inputs that script uses. A preference added to one has to be
// added to the other, or the key would stay the same while the script changes.
PlayKey ShelfPreview::key() const
{
    const PreviewDisplay d = display();
    QString detail;
    switch (scene_) {
        case Scene::layout:
            detail = LayoutScene::detail(d, kind());
            break;
        case Scene::signal:
            detail = SignalScene::detail(d, {prefs_.effectiveSignal(), prefs_.glowStrength,
                                             int(prefs_.glowPulses), prefs_.pillPreview});
            break;
        case Scene::style:
            detail = StyleScene::detail(
                d, {prefs_.layout, int(prefs_.hoverDwellMs), prefs_.hoverEnabled && !prefs_.quietMode});
            break;
    }
    return {playing_, reduced(), detail};
}

MiniSpace ShelfPreview::shownSpace() const
{
    // space gives the viewport the morph is heading for; the morph answers with the one between
    // old and new at this moment.
    return morph_.space(space(), player_.now());
}

SceneScript ShelfPreview::script() const
{
    const PreviewDisplay d = display();
    const PlayKey k = key();
    switch (scene_) {
        case Scene::layout:
            return LayoutScene::script(d, prefs_.layout, k, context());
        case Scene::signal:
            return SignalScene::script(
                d,
                {prefs_.effectiveSignal(), prefs_.glowStrength, int(prefs_.glowPulses), prefs_.pillPreview},
                k, context());
        case Scene::style:
            break;
    }
    return StyleScene::script(
        d, {prefs_.layout, int(prefs_.hoverDwellMs), prefs_.hoverEnabled && !prefs_.quietMode}, k, context());
}

void ShelfPreview::restart()
{
    // Key and script are built one after the other from the same members, so a setter must store
    // its new value before it calls this.
    player_.play(key(), script());
}

void ShelfPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PreviewDisplay d = display();
    const double now = player_.now();
    const MiniSpace sp = shownSpace();
    const double s = sp.scale;
    const QRectF frame(QPointF(0, 0), box);

    QPainterPath clip;
    clip.addRoundedRect(frame, 6, 6);
    p.fillPath(clip, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    // Paired with the restore near the end, which drops the clip, the offset and the last pen and
    // font before the border is drawn.
    p.save();
    p.setClipPath(clip);
    const Size size = sp.size();
    // Centres the viewport in the box: one of 160 by 90 moves down by 5 and leaves equal dark
    // strips above and below.
    p.translate((box.width() - size.width) / 2, (box.height() - size.height) / 2);
    p.setPen(Qt::NoPen);

    // The miniature display: wallpaper, menu bar, Dock, and the notch where the shelf does not cover it.
    const QRectF wall = toQt(sp.map(d.layout.screenFrame()));
    QLinearGradient paper(wall.topLeft(), wall.bottomLeft());
    paper.setColorAt(0, QColor::fromRgbF(0.27f, 0.31f, 0.37f));
    paper.setColorAt(1, QColor::fromRgbF(0.16f, 0.18f, 0.22f));
    p.fillRect(wall, paper);
    if (d.menuBar) p.fillRect(toQt(sp.map(*d.menuBar)), QColor::fromRgbF(1, 1, 1, 0.1f));
    if (d.dock) {
        const QRectF dock = toQt(sp.map(*d.dock));
        // The radius follows the shorter side, so a dock looks alike along the bottom or a side:
        // 60 by 10 and 10 by 60 both get 3.
        const double r = 0.3 * std::min(dock.width(), dock.height());
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.2f));
        p.drawRoundedRect(dock, r, r);
    }
    if (d.notch && !d.layout.style().isNotch()) {
        const NotchShape notch{NotchShape::Edge::top, Motion::bottomRadiusRest * s, 0};
        p.fillPath(toPainterPath(notch.path(sp.map(*d.notch))), Qt::black);
    }

    // The shelf, from the scene's fields.
    MiniShelfInput in;
    in.kind = kind();
    in.reduceMotion = reduced();
    // Set only during a morph; at other times the field keeps its default.
    if (morph_.active(now)) in.drawer = morph_.drawer(d.layout.drawerSize(in.kind), now);
    switch (scene_) {
        case Scene::layout:
            // The layout scene is about the contents, so the shelf stands fully open throughout.
            // The style scene takes its progress from the script.
            in.progress = 1;
            break;
        case Scene::style:
            in.progress = player_.value(SceneField::progress);
            break;
        case Scene::signal:
            in.trailing = player_.value(SceneField::trailing);
            in.glow = player_.value(SceneField::glow);
            in.restLevel = Motion::glowOpacity(prefs_.glowStrength);
            in.halo = prefs_.effectiveSignal() == ArrivalSignal::glow;
            // Fields are floating-point numbers, so the count is rounded to a whole one, and
            // on-off fields such as peeking count as on above 0.5.
            in.count = int(std::lround(player_.value(SceneField::count)));
            in.peeking = player_.value(SceneField::peeking) > 0.5;
            break;
    }
    const MiniShelfFrame f(d, sp, in);
    paintShelf(p, d, sp, f, in);

    // The pointer and key cap over the shelf.
    const bool moving = playing_ && !reduced();
    if (scene_ == Scene::layout) {
        const QPointF at(player_.value(SceneField::pointerX), player_.value(SceneField::pointerY));
        if (moving) drawPointer(p, at, player_.value(SceneField::pressed) > 0.5);
        if (player_.value(SceneField::escaping) > 0.5) {
            const Point key = LayoutScene::keyPoint(sp);
            drawKey(p, QPointF(key.x, key.y), QStringLiteral("esc"));
        }
    } else if (scene_ == Scene::style) {
        if (prefs_.hoverEnabled && !prefs_.quietMode) {
            const Point rest = StyleScene::restPoint(sp);
            const Point zone = StyleScene::pointerTarget(d, sp);
            const double t = player_.value(SceneField::pointing);
            if (moving)
                drawPointer(p, QPointF(rest.x + (zone.x - rest.x) * t, rest.y + (zone.y - rest.y) * t),
                            false);
        } else if (player_.value(SceneField::pressed) > 0.5) {
            const Point key = StyleScene::keyPoint(sp);
            drawKey(p, QPointF(key.x, key.y),
                    HotkeyText::format(prefs_.hotkeyKeyCode, prefs_.hotkeyModifiers));
        }
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15f), 1));
    // A pen 1 wide is centred on its path, so the inset of 0.5 puts the whole stroke inside the
    // widget.
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void ShelfPreview::paintShelf(QPainter& p, const PreviewDisplay& d, const MiniSpace& sp,
                              const MiniShelfFrame& f, const MiniShelfInput& in) const
{
    const DrawerGeometry& g = f.geometry;
    const DisplayStyle style = d.layout.style();
    const DisplayStylePosition position = style.position();
    const double s = sp.scale;
    const Motion::GlowLook look = shownLook();
    // setOpacity replaces the painter's value and does not multiply it, so each layer below starts
    // again from this base. Layers go from back to front: halos, resting line or pill, body, tint,
    // contents, badge.
    const double base = p.opacity();

    if (f.notchHalo > 0) {
        const DrawerShape restShape = g.restShape;
        Halo halo{QStringLiteral("NotchShape"),
                  [restShape](const QRectF& r) { return shapePath(restShape, fromQt(r)); },
                  toQt(g.rest),
                  look,
                  false,
                  s,
                  f.spread};
        p.setOpacity(base * f.notchHalo);
        halo.paint(p);
    }
    if (style.isHoverNotch()) {
        // The outline is built from the line's current height, and the halo and the line share it,
        // so the glow hugs what is drawn.
        const RoundedRectShape outline = EdgePlacement::pillShape(position, f.restLine.height());
        auto shape = [outline](const QRectF& r) { return toPainterPath(outline.path(fromQt(r))); };
        Halo halo{QStringLiteral("PillLine"), shape, toQt(f.restLine), look, false, s, f.spread};
        p.setOpacity(base * f.restGroup * f.restHalo);
        if (f.restHalo > 0) halo.paint(p);
        p.setOpacity(base * f.restGroup * f.restLineOpacity);
        if (f.restLineOpacity > 0) RestLine::paint(p, shape(toQt(f.restLine)), s, f.lit ? 1 : 0);
    }
    if (style.isPill()) {
        if (f.peekOpacity > 0) {
            p.save();
            p.setOpacity(base * f.pillGroup * f.peekOpacity);
            // The pile is given only a size, so the painter moves to the card's corner first; the
            // saved state undoes the move.
            p.translate(f.peekCard.minX(), f.peekCard.minY());
            // Three cards let the chosen arrangement be seen; the other scenes draw a single one.
            const int count = scene_ == Scene::signal ? 3 : 1;
            PeekPile pile{prefs_.pillPile, count, position, QSizeF(f.peekCard.width(), f.peekCard.height()),
                          s};
            pile.paint(p, [s](QPainter& q, int i, const QPainterPath& outline) {
                q.fillPath(outline, Qt::black);
                // thumb relies on this cleared pen. The card's index picks the tile's opacity.
                q.setPen(Qt::NoPen);
                thumb(q, outline.boundingRect(), i, 10 * s);
            });
            p.restore();
        }
        const QRectF line = toQt(f.line);
        Halo halo{QStringLiteral("Capsule"),
                  [](const QRectF& r) { return capsulePath(r); },
                  line,
                  look,
                  false,
                  s,
                  f.spread};
        p.setOpacity(base * f.pillGroup * f.pillHalo);
        if (f.pillHalo > 0) halo.paint(p);
        p.setOpacity(base * f.pillGroup * f.restLineOpacity);
        if (f.restLineOpacity > 0) RestLine::paint(p, capsulePath(line), s, f.lit ? 1 : 0);
    }

    const QPainterPath shape = shapePath(g.shape, g.frame);
    p.setOpacity(base * f.body);
    if (f.body > 0) p.fillPath(shape, Qt::black);
    if (f.tint > 0) {
        p.setOpacity(base * f.tint);
        p.fillPath(shape, f.tintAccent ? ShelfStyle::accent() : QColor(Qt::white));
    }
    if (f.content && g.reveal > 0) {
        p.save();
        p.setOpacity(base * g.reveal);
        // Keeps the contents inside the shelf's current outline while it opens, in addition to the
        // clip around the whole picture.
        p.setClipPath(shape, Qt::IntersectClip);
        // While the arrangement changes, the one left fades out as the new one fades in.
        const double now = player_.now();
        const std::optional<ShelfLayoutKind> leaving = morph_.leaving(now);
        // At a progress of 0.25 the old arrangement is painted at 0.75 and the new one at 0.25.
        // Without a morph the current one gets 1. The clamp keeps both shares between 0 and 1.
        const double m = leaving ? std::clamp(morph_.progress(now), 0.0, 1.0) : 1;
        // Each arrangement is laid out at its own full drawer size, so neither is rearranged while
        // the drawer changes size.
        if (leaving) paintContent(p, f, s, *leaving, d.layout.drawerSize(*leaving), 1 - m);
        paintContent(p, f, s, in.kind, d.layout.drawerSize(in.kind), m);
        p.restore();
    }
    p.setOpacity(base);

    if (f.badgeOpacity > 0) {
        p.setOpacity(base * f.badgeOpacity);
        QFont font = p.font();
        // At a small scale the size could round to 0, which Qt does not accept as a pixel size: 11
        // at a scale of 0.04 is 0.44. The minimum of 1 prevents that.
        font.setPixelSize(std::max(1, int(std::lround(11 * s))));
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(toQt(f.badge), Qt::AlignCenter, f.badgeText);
        p.setOpacity(base);
    }
}

void ShelfPreview::paintContent(QPainter& p, const MiniShelfFrame& f, double scale, ShelfLayoutKind kind,
                                const Size& size, double opacity) const
{
    // Skips an arrangement that has faded out completely, such as the old one at the very end of a
    // morph.
    if (opacity <= 0) return;
    p.save();
    const Point origin = f.contentOriginFor(size);
    p.translate(origin.x, origin.y);
    // The marks are laid out in drawer points, and the painter's scale brings them down to the
    // picture. With 0.1 and a content scale of 0.9, a width of 400 covers 36.
    const double s = scale * f.contentScale;
    p.scale(s, s);
    MiniArrangement::Content content;
    content.kind = kind;
    content.size = size;
    content.band = f.band;
    content.bandTop = f.bandTop;
    content.beat = player_.value(SceneField::beat);
    content.lifted = player_.value(SceneField::lifted);
    paintArrangement(p, content, opacity);
    p.restore();
}

// Uses no member state, so the contents can be painted on any painter without a widget.
void ShelfPreview::paintArrangement(QPainter& p, const MiniArrangement::Content& content, double opacity)
{
    paintMarks(p, MiniArrangement::marks(content), opacity);
}

}  // namespace vireko
