// A picture through Qt's image readers, turned as its orientation says; animated GIF and WebP play.
#pragma once

#include "app/preview/PreviewContent.h"

#include <QImage>

class QMovie;

namespace vireko {

class ImagePreview final : public PreviewContent {
    Q_OBJECT
public:
    // The largest side decoded: a huge picture is read reduced.
    static constexpr int maxSide = 4096;

    // isValid() is false when the file is no readable picture.
    explicit ImagePreview(const QString& path, QWidget* parent = nullptr);
    bool isValid() const { return !image_.isNull(); }
    bool isAnimated() const { return movie_ != nullptr; }
    const QImage& image() const { return image_; }
    QSize preferredSize() const override;
    PreviewKind kind() const override { return PreviewKind::image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QMovie* movie_ = nullptr;
};

// Where a picture of `size` is drawn in `area`: as large as fits, never enlarged, centred.
QRectF fittedRect(QSizeF size, const QRectF& area);

}  // namespace vireko
