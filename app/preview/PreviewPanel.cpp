#include "app/preview/PreviewPanel.h"

#include "app/platform/ScreenSpace.h"
#include "app/preview/FallbackPreview.h"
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
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace vireko {

namespace {

constexpr Qt::WindowFlags floating = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                     Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint;

// The picture flying between the thumbnail and the window.
class ZoomWindow final : public QWidget {
public:
    explicit ZoomWindow(const QImage& picture)
        : QWidget(nullptr, floating | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
          picture_(picture)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("Preview zoom"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), picture_);
    }

private:
    QImage picture_;
};

QRect rounded(const QRectF& r)
{
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    return QRect(left, top, int(std::lround(r.right())) - left, int(std::lround(r.bottom())) - top);
}

}  // namespace

PreviewPanel::PreviewPanel(ScreenFor screenFor, PreviewContent::Opener opener)
    : QWidget(nullptr, floating),
      screenFor_(std::move(screenFor)),
      opener_(std::move(opener)),
      title_(new QLabel(this)),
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
    title_->setTextFormat(Qt::PlainText);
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
    return title_->text();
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
    setContent(PreviewContent::make(file, opener_, body_));
    title_->setText(title);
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
            setContent(new FallbackPreview(file_, previewKind(file_), opener_, body_));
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
    zoom(ScreenSpace::toQt(*from), QRectF(target), reveal);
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
    // A zoom that is still opening turns back from where it is.
    const QRectF from = zoomingIn_ && zoomer_ ? QRectF(zoomer_->geometry()) : QRectF(geometry());
    stopZoom();
    zoomingIn_ = false;
    closing_ = true;
    if (onWillClose) onWillClose();
    if (!closing_) return;  // shown again meanwhile
    hide();
    if (picture_.isNull() || zoomSeconds_ <= 0 || !to || to->width() <= 0 || to->height() <= 0) {
        finishClose();
        return;
    }
    zoom(from, ScreenSpace::toQt(*to), [this] { finishClose(); });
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

void PreviewPanel::zoom(const QRectF& from, const QRectF& to, std::function<void()> done)
{
    zoomer_ = new ZoomWindow(picture_);
    zoomer_->setGeometry(rounded(from));
    zoomer_->show();
    zoom_ = new QVariantAnimation(this);
    zoom_->setStartValue(from);
    zoom_->setEndValue(to);
    zoom_->setDuration(int(std::lround(zoomSeconds_ * 1000)));
    zoom_->setEasingCurve(QEasingCurve::OutCubic);
    connect(zoom_, &QVariantAnimation::valueChanged, zoomer_,
            [z = zoomer_](const QVariant& value) { z->setGeometry(rounded(value.toRectF())); });
    connect(zoom_, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
        stopZoom();
        done();
    });
    zoom_->start();
}

void PreviewPanel::stopZoom()
{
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
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace vireko
