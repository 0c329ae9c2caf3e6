// Drawing text pages, HTML pages and video frames as thumbnails.
#include "app/preview/PageThumbnail.h"

#include "app/preview/ClosedDocument.h"
#include "app/preview/ClosedWeb.h"
#include "core/preview/TextChunk.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QMediaPlayer>
#include <QPainter>
#include <QTextOption>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>

namespace vireko {

namespace {

// The page in the points its text is laid out in, before it is scaled to the picture: as wide as the tiles
// are, so that a tile shows the page's top whole.
constexpr QSize pagePoints{400, 300};
// Enough of the file for the lines a page shows.
constexpr std::int64_t textBytes = 16 * 1024;
constexpr std::int64_t markdownBytes = 32 * 1024;
constexpr int pageLines = 60;

// Scaled to `side` on its longer side, a small clip's frame too: a stored thumbnail smaller than the tiles ask
// for would send every later load back to the helper.
QImage fitted(const QImage& image, int side)
{
    if (image.isNull()) return {};
    if (std::max(image.width(), image.height()) == side) return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage drawTextPage(const QString& path, PreviewKind kind, int side)
{
    if (side <= 0) return {};
    const TextChunk chunk = readTextChunk(path, 0, kind == PreviewKind::markdown ? markdownBytes : textBytes);
    // Text has no NUL characters: a file that does is binary, whatever its name says.
    if (chunk.failed || chunk.text.contains(QChar(0))) return {};
    QString text = chunk.text;
    if (kind != PreviewKind::markdown) {
        qsizetype at = -1;
        for (int line = 0; line < pageLines; ++line) {
            at = text.indexOf(u'\n', at + 1);
            if (at < 0) break;
        }
        if (at >= 0) text.truncate(at);
    }

    ClosedDocument document;
    document.setDocumentMargin(pagePoints.width() * 0.06);
    const bool monospaced = kind == PreviewKind::code;
    QFont font =
        QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    font.setPixelSize(monospaced ? 13 : 15);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    // Code keeps its lines as they are; prose wraps at the page's edge.
    option.setWrapMode(monospaced ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(u' ') * 4);
    document.setDefaultTextOption(option);
    if (kind == PreviewKind::markdown)
        document.setMarkdown(text);
    else
        document.setPlainText(text);
    document.setTextWidth(pagePoints.width());

    QImage image(side, side * pagePoints.height() / pagePoints.width(), QImage::Format_RGB32);
    image.fill(QColor(0xFB, 0xFB, 0xF8));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double scale = double(side) / pagePoints.width();
    painter.scale(scale, scale);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(QPointF(0, 0), QSizeF(pagePoints));
    context.palette.setColor(QPalette::Text, QColor(0x20, 0x22, 0x25));
    context.palette.setColor(QPalette::Link, QColor(0x1A, 0x5F, 0xB4));
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.end();
    return image;
}

HtmlSnapshot::HtmlSnapshot(const QUrl& page, int side, int limitMs, QObject* parent)
    : QObject(parent), page_(page), side_(side), limitMs_(limitMs)
{
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] { finish(view_ ? view_->grab().toImage() : QImage()); });
    settle_.setInterval(100);
    connect(&settle_, &QTimer::timeout, this, &HtmlSnapshot::poll);
}

HtmlSnapshot::~HtmlSnapshot()
{
    // The page goes before its profile.
    delete view_;
}

void HtmlSnapshot::start()
{
    prepareWebEngine();
    const ClosedWeb web = makeClosedWeb(page_, this);
    guard_ = web.guard;
    view_ = new QWebEngineView;
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    auto* page = new ClosedWebPage(web.profile, page_, {}, view_);
    view_->setPage(page);
    view_->resize(viewport);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Once the page is in, a failed load is a navigation it asked for and was refused (a refresh to
        // elsewhere): the page stays as it was.
        if (settle_.isActive()) return;
        if (!ok) {
            finish({});
            return;
        }
        settle_.start();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { finish({}); });
    view_->show();
    limit_.start(limitMs_);
    page->load(page_);
}

int HtmlSnapshot::blocked() const
{
    return guard_ ? guard_->blocked() : 0;
}

void HtmlSnapshot::poll()
{
    // Three grabs in a row alike after the load: the page has been drawn and has settled.
    QImage shot = view_->grab().toImage();
    alike_ = !last_.isNull() && shot == last_ ? alike_ + 1 : 0;
    last_ = std::move(shot);
    if (alike_ >= 2) finish(last_);
}

void HtmlSnapshot::finish(QImage image)
{
    if (done_) return;
    done_ = true;
    limit_.stop();
    settle_.stop();
    Q_EMIT finished(fitted(image, side_));
}

VideoSnapshot::VideoSnapshot(const QUrl& clip, int side, QObject* parent)
    : QObject(parent), clip_(clip), side_(side), player_(new QMediaPlayer(this)), sink_(new QVideoSink(this))
{
}

void VideoSnapshot::start()
{
    // No audio output: the clip plays silently.
    player_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &VideoSnapshot::frameArrived);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { finish({}); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) {
            finish({});
        } else if (status == QMediaPlayer::EndOfMedia && !done_) {
            finish({});
        } else if (status == QMediaPlayer::LoadedMedia && targetMs_ < 0) {
            targetMs_ = std::max<qint64>(0, player_->duration() / 10);
            if (targetMs_ > 0) player_->setPosition(targetMs_);
            player_->play();
        }
    });
    player_->setSource(clip_);
}

void VideoSnapshot::frameArrived(const QVideoFrame& frame)
{
    if (done_ || targetMs_ < 0 || !frame.isValid()) return;
    // Frames from before the seek may still arrive; a frame that knows its time is taken from the target on.
    if (frame.startTime() >= 0 && frame.startTime() / 1000 + 100 < targetMs_) return;
    QImage image = frame.toImage();
    if (image.isNull()) return;
    finish(image.convertToFormat(QImage::Format_RGB32));
}

void VideoSnapshot::finish(QImage image)
{
    if (done_) return;
    done_ = true;
    player_->stop();
    Q_EMIT finished(fitted(image, side_));
}

}  // namespace vireko
