// An SVG drawing, drawn only after everything that reaches outside the document is taken out.
#pragma once

#include "app/preview/PreviewContent.h"

class QSvgRenderer;

namespace vireko {

class SvgPreview final : public PreviewContent {
    Q_OBJECT
public:
    // The largest file read; a bigger one is no picture we draw.
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    explicit SvgPreview(const QString& path, QWidget* parent = nullptr);
    bool isValid() const;
    QSize preferredSize() const override;
    PreviewKind kind() const override { return PreviewKind::svg; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* renderer_;
};

}  // namespace vireko
