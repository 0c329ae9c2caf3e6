/*
 * Decodes a picture once in the constructor and paints it centred in the widget. Everything shown
 * comes from one image: for an animation, a movie replaces that image with each new frame and asks
 * for a repaint, so painting needs no case of its own.
 */
#include "app/preview/ImagePreview.h"

#include <QImageReader>
#include <QMovie>
#include <QPainter>

namespace vireko {

QRectF fittedRect(QSizeF size, const QRectF& area)
{
    if (size.isEmpty() || area.isEmpty()) return {};
    // For example, 800 x 600 in an area of 400 x 400 gives min(1, 0.5, 0.67) = 0.5, drawn as 400 x
    // 300.
    const double s = std::min({1.0, area.width() / size.width(), area.height() / size.height()});
    const QSizeF drawn = size * s;
    return QRectF(area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2,
                  drawn.width(), drawn.height());
}

ImagePreview::ImagePreview(const QString& path, QWidget* parent) : PreviewContent(parent)
{
    setObjectName(QStringLiteral("image"));
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A reader that cannot tell its count returns 0, so only a count of exactly one rules an
    // animation out.
    const bool animated = reader.supportsAnimation() && reader.imageCount() != 1;
    const QSize size = reader.size();
    // Set before read(), so the decoder delivers the reduced size: 8192 x 2048 comes in as 4096 x
    // 1024.
    if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    image_ = reader.read();
    if (image_.isNull() || !animated) return;
    movie_ = new QMovie(path, QByteArray(), this);
    if (!movie_->isValid()) {
        delete movie_;
        movie_ = nullptr;
        return;
    }
    connect(movie_, &QMovie::frameChanged, this, [this] {
        const QImage frame = movie_->currentImage();
        if (!frame.isNull()) image_ = frame;
        update();
    });
    movie_->start();
}

QSize ImagePreview::preferredSize() const
{
    const QSize natural = image_.deviceIndependentSize().toSize();
    return natural.expandedTo(QSize(200, 120));
}

void ImagePreview::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fittedRect(image_.deviceIndependentSize(), QRectF(rect())), image_);
}

}  // namespace vireko
