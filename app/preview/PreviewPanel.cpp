#include "app/preview/PreviewPanel.h"

#include "app/platform/ScreenSpace.h"
#include "app/platform/WindowShape.h"
#include "app/platform/XcbConnection.h"
#include "app/preview/FallbackPreview.h"
#include "app/preview/NameLabel.h"
#include "app/preview/TextPreview.h"
#include "app/preview/TransitionPicture.h"
#include "core/model/KeyTable.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vireko {

namespace {

constexpr Qt::WindowFlags floating = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                     Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint;

QRect rounded(const QRectF& r)
{
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    return QRect(left, top, int(std::lround(r.right())) - left, int(std::lround(r.bottom())) - top);
}

// The picture flying between the thumbnail and the window. Where a compositor blends, it is one window over
// the whole path, mapped once, and only its painting moves: a window resized on every frame shows its old
// and its new content side by side, or nothing, until the compositor catches up. Without a compositor,
// transparent pixels would show black, so the window is the picture's own frame and moves with it.
class ZoomWindow final : public QWidget {
public:
    ZoomWindow(const QImage& picture, const QImage& look, const QRect& path, bool blends)
        : QWidget(nullptr, floating | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
          picture_(picture),
          look_(look),
          path_(blends ? path : QRect())
    {
        if (blends) setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("Preview zoom"));
        if (!path_.isEmpty()) setGeometry(path_);
    }

    // Where the picture is now (screen coordinates), and how far it has turned into the window's look.
    void setFrame(const QRectF& frame, double blend)
    {
        frame_ = frame;
        blend_ = std::clamp(blend, 0.0, 1.0);
        if (path_.isEmpty()) {
            const QRect moved = rounded(frame);
            if (moved != geometry()) {
                setGeometry(moved);
                return;  // the resize repaints
            }
        }
        update();
    }
    void setLook(const QImage& look)
    {
        look_ = look;
        update();
    }
    const QRectF& frame() const { return frame_; }
    double blend() const { return blend_; }

    // Runs once, after the first frame has been painted.
    std::function<void()> onFirstFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (onFirstFrame) QTimer::singleShot(0, this, std::exchange(onFirstFrame, {}));
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF at = path_.isEmpty() ? QRectF(rect()) : frame_.translated(-QPointF(path_.topLeft()));
        if (blend_ < 1 || look_.isNull()) p.drawImage(at, picture_);
        if (blend_ > 0 && !look_.isNull()) {
            p.setOpacity(blend_);
            p.drawImage(at, look_);
        }
    }

private:
    QImage picture_;
    QImage look_;
    QRect path_;
    QRectF frame_;
    double blend_ = 0;
};

// Whether transparent pixels are blended with what lies beneath: only X without a compositor shows them
// black.
bool screenBlends()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    XcbConnection* x = XcbConnection::application();
    return !x || WindowShape::compositorRunning(*x);
}

QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

}  // namespace

PreviewPanel::PreviewPanel(ScreenFor screenFor, PreviewContent::Opener opener)
    : QWidget(nullptr, floating),
      screenFor_(std::move(screenFor)),
      opener_(std::move(opener)),
      title_(new NameLabel(this)),
      body_(new QWidget(this)),
      grip_(new QSizeGrip(this)),
      zoomSeconds_(0.25 * Motion::scale())
{
    setObjectName(QStringLiteral("preview"));
    setWindowTitle(QStringLiteral("Preview"));
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(barHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 4, 0);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("close"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &PreviewPanel::userClose);
    title_->setAlignment(Qt::AlignCenter);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    barLayout->addWidget(close);
    barLayout->addWidget(title_, 1);
    barLayout->addSpacing(close->sizeHint().width());
    layout->addWidget(bar);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body_, 1);
    grip_->installEventFilter(this);
    grip_->raise();
    qApp->installEventFilter(this);
}

PreviewPanel::~PreviewPanel()
{
    stopZoom();
}

QString PreviewPanel::title() const
{
    return title_->name();
}

bool PreviewPanel::isVisible() const
{
    return (QWidget::isVisible() || zoomingIn_) && !closing_;
}

Rect PreviewPanel::frame() const
{
    return ScreenSpace::fromQt(QRectF(geometry()));
}

void PreviewPanel::setFrame(const Rect& frame)
{
    setGeometry(rounded(ScreenSpace::toQt(frame)));
}

std::optional<Rect> PreviewPanel::visibleFrame(std::optional<std::uint32_t> display) const
{
    const QScreen* screen = screenFor_ ? screenFor_(display) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return ScreenSpace::visibleFrame(*screen);
}

void PreviewPanel::load(const QUrl& file, const QString& title)
{
    // The old renderer goes at once: a playing animation or an open document must not linger.
    delete content_;
    file_ = file;
    name_ = title;
    setContent(PreviewContent::make(file, title, opener_, body_));
    title_->setName(title);
}

void PreviewPanel::setContent(PreviewContent* content)
{
    content_ = content;
    body_->layout()->addWidget(content_);
    connect(content_, &PreviewContent::preferredSizeChanged, this, &PreviewPanel::fitContent);
    // Replaced after the signal returns: the failed renderer is still on the stack.
    connect(
        content_, &PreviewContent::failed, this,
        [this, content] {
            if (content_ != content) return;
            delete content_;
            setContent(new FallbackPreview(file_, name_, previewKind(file_), opener_, body_));
        },
        Qt::QueuedConnection);
    fitContent();
}

void PreviewPanel::fitContent()
{
    resize(content_->preferredSize() + QSize(2, barHeight + 1));
}

void PreviewPanel::present(std::optional<Rect> from, const QString& picturePath)
{
    stopZoom();
    closing_ = false;
    const QRect target = geometry();
    QImage thumbnail;
    if (from && from->width() > 0 && from->height() > 0 && !picturePath.isEmpty())
        thumbnail.load(picturePath);
    picture_ = from ? transitionPicture(thumbnail, QSizeF(from->width(), from->height()),
                                        ShelfStyle::cardCorner, devicePixelRatioF())
                    : QImage();
    const auto reveal = [this] {
        zoomingIn_ = false;
        show();
        raise();
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    };
    if (picture_.isNull() || zoomSeconds_ <= 0 || QWidget::isVisible()) {
        reveal();
        return;
    }
    zoomingIn_ = true;
    zoom(ScreenSpace::toQt(*from), QRectF(target), true, 0, [this, reveal] {
        reveal();
        // The picture, by now the window's very look, stays above the window until the window has
        // painted: a window just mapped shows nothing for a moment.
        if (!zoomer_) return;
        zoomer_->raise();
        handingOff_ = true;
        QTimer::singleShot(handOffLimitMs, zoomer_, [this] { stopZoom(); });
    });
}

QImage PreviewPanel::look()
{
    if (layout()) layout()->activate();
    return grab().toImage();
}

std::vector<const QWidget*> PreviewPanel::shelfCovers() const
{
    std::vector<const QWidget*> covers{this};
    if (zoomer_) covers.push_back(zoomer_);
    return covers;
}

void PreviewPanel::raiseAboveShelf()
{
    if (QWidget::isVisible()) raise();
}

void PreviewPanel::dismiss(std::optional<Rect> to)
{
    if (!isVisible()) return;
    // A zoom that is still opening turns back from where it is, as it looks there.
    auto* opening = zoomingIn_ ? static_cast<ZoomWindow*>(zoomer_) : nullptr;
    const QRectF from = opening ? opening->frame() : QRectF(geometry());
    const double blend = opening ? opening->blend() : 1;
    if (!opening && QWidget::isVisible()) look_ = look();
    stopZoom();
    zoomingIn_ = false;
    closing_ = true;
    if (onWillClose) onWillClose();
    if (!closing_) return;  // shown again meanwhile
    if (picture_.isNull() || zoomSeconds_ <= 0 || !to || to->width() <= 0 || to->height() <= 0) {
        hide();
        finishClose();
        return;
    }
    zoom(from, ScreenSpace::toQt(*to), false, blend, [this] {
        stopZoom();
        finishClose();
    });
    // Hidden once the picture stands in its place.
    hide();
}

void PreviewPanel::finishClose()
{
    if (!closing_) return;
    closing_ = false;
    if (onClosed) onClosed();
}

void PreviewPanel::userClose()
{
    dismiss(closeTarget ? closeTarget() : std::nullopt);
}

void PreviewPanel::zoom(const QRectF& from, const QRectF& to, bool opening, double blend,
                        std::function<void()> done)
{
    auto* zoomer =
        new ZoomWindow(picture_, opening ? QImage() : look_, from.united(to).toAlignedRect(), screenBlends());
    zoomer_ = zoomer;
    zoomer->setFrame(from, blend);
    // The window's look is drawn once the first frame is out, so the zoom starts at once.
    if (opening)
        zoomer->onFirstFrame = [this, zoomer] {
            look_ = look();
            zoomer->setLook(look_);
        };
    zoomer->show();
    zoom_ = new QVariantAnimation(this);
    zoom_->setStartValue(0.0);
    zoom_->setEndValue(1.0);
    zoom_->setDuration(int(std::lround(zoomSeconds_ * 1000)));
    zoom_->setEasingCurve(QEasingCurve::OutCubic);
    // The thumbnail turns into the window over the second half of an opening, and back over the first half
    // of a closing.
    connect(zoom_, &QVariantAnimation::valueChanged, zoomer,
            [zoomer, from, to, blend, opening](const QVariant& v) {
                const double t = v.toDouble();
                zoomer->setFrame(lerp(from, to, t), opening ? (t - 0.5) / 0.5 : blend * (1 - t / 0.5));
            });
    connect(zoom_, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
        zoom_->disconnect(this);
        zoom_->deleteLater();
        zoom_ = nullptr;
        done();
    });
    zoom_->start();
}

void PreviewPanel::stopZoom()
{
    handingOff_ = false;
    if (zoom_) {
        zoom_->disconnect(this);
        zoom_->stop();
        zoom_->deleteLater();
        zoom_ = nullptr;
    }
    delete zoomer_;
    zoomer_ = nullptr;
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grip_) {
        if (event->type() == QEvent::MouseButtonPress) liveResize_ = true;
        // Where the user's drag leaves the window, it stays.
        if (event->type() == QEvent::MouseButtonRelease) liveResize_ = false;
        return false;
    }
    if (event->type() != QEvent::KeyPress || !onKey) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != this && !isAncestorOf(target))) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<quint32> code = KeyTable::macFromEvent(key->nativeScanCode(), key->key());
    if (!code) return false;
    const KeyModifiers modifiers = KeyTable::fromQt(key->modifiers());
    KeyDown down;
    down.keyCode = int(*code);
    down.shift = modifiers.shift;
    down.control = modifiers.control;
    down.option = modifiers.option;
    down.command = modifiers.command;
    down.isRepeat = key->isAutoRepeat();
    return onKey(down);
}

void PreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize grip = grip_->sizeHint();
    grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
    if (onResized) onResized();
}

void PreviewPanel::closeEvent(QCloseEvent* event)
{
    // Closed from outside (the window system): the same road as the close button.
    event->ignore();
    userClose();
}

void PreviewPanel::paintEvent(QPaintEvent*)
{
    // The window's first frame is on its way: the picture over it can go after it.
    if (handingOff_) {
        handingOff_ = false;
        QTimer::singleShot(0, this, [this] {
            if (!zoom_) stopZoom();
        });
    }
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace vireko
