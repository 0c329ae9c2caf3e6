// Painting the miniature display and shelf, and starting the scene whenever what it shows changes.
#include "app/settings/ShelfPreview.h"

#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/Halo.h"
#include "app/drawer/PeekPile.h"
#include "app/platform/ScreenSpace.h"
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

constexpr QSizeF box(160, 100);

PreviewDisplay describe(const QScreen& screen, const DisplayStyleChoice& choice)
{
    const Rect frame = ScreenSpace::fromQt(screen.geometry());
    const Rect visible = ScreenSpace::visibleFrame(screen);
    // No display here has a camera housing: the notch choice pictures the virtual notch.
    return PreviewDisplay::describe(frame, visible, NotchGeometry{frame, std::nullopt}, choice,
                                    PreviewDisplay::dockSide(frame, visible));
}

void drawPointer(QPainter& p, QPointF at, bool pressed)
{
    // An arrow 11 high with its tip at the pointer's place.
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 11);
    arrow.lineTo(3, 8.5);
    arrow.lineTo(5.2, 12.5);
    arrow.lineTo(6.8, 11.8);
    arrow.lineTo(4.8, 7.8);
    arrow.lineTo(8, 7.8);
    arrow.closeSubpath();
    p.save();
    p.translate(at);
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
    const QRectF r(centre.x() - t.width() / 2 - 5, centre.y() - t.height() / 2 - 1, t.width() + 10,
                   t.height() + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
}

void bar(QPainter& p, double x, double y, double w, double h, const QColor& c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(x, y, w, h), h / 2, h / 2);
}

void thumb(QPainter& p, const QRectF& r, int variant, double corner)
{
    p.setBrush(QColor::fromRgbF(1, 1, 1, float(MiniArrangement::tileOpacity(variant))));
    p.drawRoundedRect(r, corner, corner);
}

}  // namespace

ShelfPreview::ShelfPreview(Scene scene, ScenePlayer::Clock clock, QWidget* parent)
    : QWidget(parent), scene_(scene), player_(std::move(clock))
{
    setFixedSize(160, 100);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&player_, &ScenePlayer::changed, this, qOverload<>(&QWidget::update));
}

void ShelfPreview::setPreferences(const Preferences& prefs)
{
    const GlowStrength before = prefs_.glowStrength;
    prefs_ = prefs;
    // A new strength moves a lit glow to its level without restarting the scene.
    if (scene_ == Scene::signal && before != prefs.glowStrength && player_.value(SceneField::glow) > 0)
        player_.set(SceneField::glow, Motion::glowOpacity(prefs.glowStrength), Motion::breathe());
    restart();
    update();
}

void ShelfPreview::setDisplay(const std::optional<PreviewDisplay>& display)
{
    fixed_ = display;
    restart();
}

void ShelfPreview::setPlaying(bool playing)
{
    playing_ = playing;
    restart();
}

void ShelfPreview::setReduceMotion(bool reduce)
{
    reduceMotion_ = reduce;
    restart();
}

bool ShelfPreview::reduced() const
{
    return reduceMotion_.value_or(Motion::reduceMotion());
}

void ShelfPreview::followWindow()
{
    QWidget* w = window();
    if (w != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = w;
        if (w && w != this) w->installEventFilter(this);
    }
    setPlaying(isVisible() && w && w->isVisible() && !w->isMinimized());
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
    if (watched == watched_ && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show ||
                                event->type() == QEvent::Hide))
        followWindow();
    return QWidget::eventFilter(watched, event);
}

PreviewDisplay ShelfPreview::display() const
{
    if (fixed_) return PreviewDisplay(*fixed_);
    const QScreen* screen =
        window() && window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return PreviewDisplay::standard();
    return describe(*screen, prefs_.displayStyle);
}

ShelfLayoutKind ShelfPreview::kind() const
{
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

SceneScript ShelfPreview::script() const
{
    const PreviewDisplay d = display();
    const PlayKey k = key();
    switch (scene_) {
        case Scene::layout:
            return LayoutScene::script(d, prefs_.layout, k);
        case Scene::signal:
            return SignalScene::script(
                d,
                {prefs_.effectiveSignal(), prefs_.glowStrength, int(prefs_.glowPulses), prefs_.pillPreview},
                k);
        case Scene::style:
            break;
    }
    return StyleScene::script(
        d, {prefs_.layout, int(prefs_.hoverDwellMs), prefs_.hoverEnabled && !prefs_.quietMode}, k);
}

void ShelfPreview::restart()
{
    player_.play(key(), script());
}

void ShelfPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PreviewDisplay d = display();
    const MiniSpace sp = space();
    const double s = sp.scale;
    const QRectF frame(QPointF(0, 0), box);

    QPainterPath clip;
    clip.addRoundedRect(frame, 6, 6);
    p.fillPath(clip, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    p.save();
    p.setClipPath(clip);
    const Size size = sp.size();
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
    switch (scene_) {
        case Scene::layout:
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
            in.count = int(std::lround(player_.value(SceneField::count)));
            in.peeking = player_.value(SceneField::peeking) > 0.5;
            break;
    }
    const MiniShelfFrame f(d, sp, in);
    paintShelf(p, f, in);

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
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void ShelfPreview::paintShelf(QPainter& p, const MiniShelfFrame& f, const MiniShelfInput& in) const
{
    const DrawerGeometry& g = f.geometry;
    const DisplayStyle style = display().layout.style();
    const DisplayStylePosition position = style.position();
    const double s = space().scale;
    const Motion::GlowLook look = Motion::glowLook(prefs_.glowStrength);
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
            p.translate(f.peekCard.minX(), f.peekCard.minY());
            const int count = scene_ == Scene::signal ? 3 : 1;
            PeekPile pile{prefs_.pillPile, count, position, QSizeF(f.peekCard.width(), f.peekCard.height()),
                          s};
            pile.paint(p, [s](QPainter& q, int i, const QPainterPath& outline) {
                q.fillPath(outline, Qt::black);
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
        p.setClipPath(shape, Qt::IntersectClip);
        paintContent(p, f, in);
        p.restore();
    }
    p.setOpacity(base);

    if (f.badgeOpacity > 0) {
        p.setOpacity(base * f.badgeOpacity);
        QFont font = p.font();
        font.setPixelSize(std::max(1, int(std::lround(11 * s))));
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(toQt(f.badge), Qt::AlignCenter, f.badgeText);
        p.setOpacity(base);
    }
}

void ShelfPreview::paintContent(QPainter& p, const MiniShelfFrame& f, const MiniShelfInput& in) const
{
    using namespace ShelfMetrics;
    const DrawerGeometry& g = f.geometry;
    const double s = space().scale * f.contentScale;
    const Size D = f.drawer;
    p.translate(g.frame.minX(), g.frame.minY());
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    const bool beat = player_.value(SceneField::beat) > 0.5;
    const bool lifted = player_.value(SceneField::lifted) > 0.5;
    double top = 0;
    if (f.band > 0) {
        // The header: a title bar and two round buttons on the right.
        top = f.bandTop;
        const double mid = top + f.band / 2;
        bar(p, leadingInset(in.kind), mid - 4, 90, 8, ShelfStyle::secondaryText());
        p.setBrush(ShelfStyle::tertiaryText());
        p.drawEllipse(QPointF(D.width - 12 - 14, mid), 6, 6);
        p.drawEllipse(QPointF(D.width - 12 - 42, mid), 6, 6);
        top += f.band;
    }
    switch (in.kind) {
        case ShelfLayoutKind::rail:
        case ShelfLayoutKind::column: {
            const bool rail = in.kind == ShelfLayoutKind::rail;
            const double side = rail ? sidebarWidth : gridColumnWidth;
            const double y0 = top + railTopInset + hairInset;
            for (int i = 0; i < 3; ++i) {
                const QRectF row(sideInset, y0 + 42 * i, side, 40);
                if (i == (beat ? 1 : 0)) {
                    p.setBrush(ShelfStyle::rowSelected());
                    p.drawRoundedRect(row, rowCorner, rowCorner);
                }
                bar(p, row.x() + 10, row.y() + 10, side * 0.6, 8, ShelfStyle::primaryText());
                bar(p, row.x() + 10, row.y() + 24, side * 0.4, 6, ShelfStyle::tertiaryText());
            }
            {
                // The selected session's turns: a caption and its rows of tiles, clipped to the drawer.
                const Size tile = rail ? sidebarBounds : gridCellSize;
                const int cols = rail ? 3 : 2;
                const double x0 = sideInset + side + 1 + sectionSpacing;
                double y = y0;
                int i = 0;
                for (const int items : beat ? std::vector<int>{2, 1} : std::vector<int>{3, 2}) {
                    bar(p, x0, y + 3.5, 120 - 30 * i, 6, ShelfStyle::tertiaryText());
                    p.setBrush(ShelfStyle::hairline());
                    p.drawRect(QRectF(x0 + 128 - 30 * i, y + 6, D.width - x0 - 128, 1));
                    y += captionHeight + captionGap;
                    int r = 0;
                    for (const int n : MiniArrangement::turnRows(items, cols)) {
                        for (int c = 0; c < n; ++c)
                            thumb(p, QRectF(x0 + (tile.width + 8) * c, y, tile.width, tile.height), i + r + c,
                                  ShelfStyle::cardCorner);
                        y += tile.height + gridRowSpacing;
                        ++r;
                    }
                    y += gridSpacing - gridRowSpacing;
                    ++i;
                }
                p.setBrush(ShelfStyle::hairline());
                p.drawRect(QRectF(sideInset + side, y0, 1, D.height - y0 - bottomInset));
            }
            break;
        }
        case ShelfLayoutKind::stacks:
        case ShelfLayoutKind::sideStacks: {
            const bool vertical = in.kind == ShelfLayoutKind::sideStacks;
            QPointF at = vertical ? QPointF(sideInset, DisplayLayout::topBand + 6 + topInset + 2)
                                  : QPointF(sideInset + 2, top + stacksTopInset);
            if (vertical)
                bar(p, leadingInset(in.kind), DisplayLayout::topBand / 2 - 4, 90, 8,
                    ShelfStyle::secondaryText());
            // Moves along the row (or down the column) past an element of this length.
            auto advance = [&](double along) {
                if (vertical)
                    at.ry() += along + stackSpacing;
                else
                    at.rx() += along + stackSpacing;
            };
            auto chip = [&] {
                bar(p, at.x(), at.y() + 3.5, 84, 8, ShelfStyle::primaryText());
                bar(p, at.x(), at.y() + 17 + 3.5, 70, 6, ShelfStyle::tertiaryText());
                bar(p, at.x(), at.y() + 32 + 3.5, 30, 6, ShelfStyle::tertiaryText());
                advance(vertical ? 45 : chipWidth);
            };
            auto deck = [&](int count, bool fanned, bool up) {
                const MiniArrangement::Deck d = MiniArrangement::deck(count, fanned, up, vertical);
                for (const MiniArrangement::DeckCard& c : d.cards) {
                    p.save();
                    p.translate(at + QPointF(c.offset.x, c.offset.y));
                    const QPointF pivot = vertical ? QPointF(d.card.width, 0) : QPointF(0, d.card.height);
                    p.translate(pivot);
                    p.rotate(c.rotation);
                    p.translate(-pivot);
                    p.setBrush(QColor::fromRgbF(
                        1, 1, 1, float(MiniArrangement::tileOpacity(c.variant) + c.brightness)));
                    p.drawRoundedRect(QRectF(0, 0, d.card.width, d.card.height), ShelfStyle::cardCorner,
                                      ShelfStyle::cardCorner);
                    p.restore();
                }
                if (d.badgeOpacity > 0) {
                    const QRectF badge(at.x() + d.frame.width - 4 - 19, at.y() + d.frame.height - 4 - 18, 19,
                                       18);
                    p.setBrush(ShelfStyle::labelBackground());
                    p.drawRoundedRect(badge, 9, 9);
                    p.setBrush(Qt::white);
                    p.drawRoundedRect(QRectF(badge.x() + 6, badge.y() + 5, 7, 8), 3.5, 3.5);
                }
                bar(p, at.x(), at.y() + d.frame.height + captionGap + 3.5, 90, 6, ShelfStyle::tertiaryText());
                advance(vertical ? d.frame.height + captionGap + captionHeight : d.frame.width);
            };
            chip();
            deck(3, false, false);
            deck(3, beat, lifted);
            deck(1, false, false);
            p.setBrush(ShelfStyle::hairline());
            if (vertical)
                p.drawRect(QRectF(at.x(), at.y() + 4, D.width - 2 * sideInset, 1));
            else
                p.drawRect(QRectF(at.x() + 4, at.y(), 1, cardSize.height + captionGap + captionHeight));
            advance(9);
            chip();
            deck(2, false, false);
            break;
        }
    }
}

}  // namespace vireko
