/*
 * Reads a drawing into memory, passes it through the sanitizer and renders only the result, scaled
 * and centred on each paint.
 */
#include "app/preview/SvgPreview.h"

#include "core/preview/SvgSanitizer.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace vireko {

SvgPreview::SvgPreview(const QString& path, QWidget* parent)
    : PreviewContent(parent), renderer_(new QSvgRenderer(this))
{
    setObjectName(QStringLiteral("svg"));
    QFile file(path);
    // Each early return leaves the renderer without a document, so isValid() is false and
    // PreviewContent::make() falls back to FallbackPreview.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return;
    QByteArray bytes = file.readAll();
    // A compressed drawing is unpacked by the renderer from the file; read as text it is not XML.
    if (bytes.startsWith("\x1f\x8b")) return;
    const std::optional<QByteArray> clean = sanitizeSvg(bytes);
    if (!clean) return;
    renderer_->load(*clean);
    // An animated drawing asks for its next frame through this signal.
    connect(renderer_, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
}

bool SvgPreview::isValid() const
{
    return renderer_->isValid();
}

QSize SvgPreview::preferredSize() const
{
    QSize size = renderer_->defaultSize();
    if (size.isEmpty()) size = QSize(512, 512);
    // Raises each side separately: 100 x 300 becomes 200 x 300.
    return size.expandedTo(QSize(200, 120));
}

void SvgPreview::paintEvent(QPaintEvent*)
{
    if (!isValid()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF size = renderer_->defaultSize();
    if (size.isEmpty()) size = QSizeF(rect().size());
    // Drawings scale without loss: fill the area, keeping the aspect.
    const QRectF area(rect());
    // The tighter side decides: 200 x 100 in a 400 x 400 area gives min(2, 4) = 2, drawn 400 x 200
    // and centred.
    const double s = std::min(area.width() / size.width(), area.height() / size.height());
    const QSizeF drawn = size * s;
    renderer_->render(&p, QRectF(area.center().x() - drawn.width() / 2,
                                 area.center().y() - drawn.height() / 2, drawn.width(), drawn.height()));
}

}  // namespace vireko
