// A PDF document: every page, one below the other, fitted to the width and scrolled.
#pragma once

#include "app/preview/PreviewContent.h"

class QPdfDocument;
class QPdfView;

namespace vireko {

class PdfPreview final : public PreviewContent {
    Q_OBJECT
public:
    explicit PdfPreview(const QString& path, QWidget* parent = nullptr);
    bool isValid() const;
    int pageCount() const;
    QPdfView* view() const { return view_; }
    QSize preferredSize() const override;
    PreviewKind kind() const override { return PreviewKind::pdf; }

private:
    QPdfDocument* document_;
    QPdfView* view_;
};

}  // namespace vireko
