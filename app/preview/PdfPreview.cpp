#include "app/preview/PdfPreview.h"

#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace vireko {

PdfPreview::PdfPreview(const QString& path, QWidget* parent)
    : PreviewContent(parent), document_(new QPdfDocument(this)), view_(new QPdfView(this))
{
    setObjectName(QStringLiteral("pdf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Loading is synchronous for a file: the status is final when load() returns.
    if (document_->load(path) != QPdfDocument::Error::None) return;
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setPageSpacing(8);
    view_->setDocument(document_);
}

bool PdfPreview::isValid() const
{
    return document_->status() == QPdfDocument::Status::Ready && document_->pageCount() > 0;
}

int PdfPreview::pageCount() const
{
    return document_->pageCount();
}

QSize PdfPreview::preferredSize() const
{
    // The first page at 4/3 of its point size, a little taller to show that more follows.
    const QSizeF page = isValid() ? document_->pagePointSize(0) : QSizeF(612, 792);
    const QSizeF shown = page * (4.0 / 3.0);
    return QSize(int(shown.width()) + 24, int(shown.height() * (pageCount() > 1 ? 1.1 : 1.0)) + 16);
}

}  // namespace vireko
