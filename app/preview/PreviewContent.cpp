#include "app/preview/PreviewContent.h"

#include "app/preview/FallbackPreview.h"
#include "app/preview/HtmlPreview.h"
#include "app/preview/ImagePreview.h"
#include "app/preview/MediaPreview.h"
#include "app/preview/PdfPreview.h"
#include "app/preview/SvgPreview.h"
#include "app/preview/TextPreview.h"

#include <memory>

namespace vireko {

namespace {

// The renderer when it took the file, else nothing (it is deleted).
template <typename Content>
PreviewContent* valid(std::unique_ptr<Content> content)
{
    return content->isValid() ? content.release() : nullptr;
}

}  // namespace

PreviewContent* PreviewContent::make(const QUrl& url, const QString& name, Opener opener, QWidget* parent)
{
    const PreviewKind kind = previewKind(url);
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    PreviewContent* content = nullptr;
    switch (kind) {
        case PreviewKind::image:
            content = valid(std::make_unique<ImagePreview>(path));
            break;
        case PreviewKind::svg:
            content = valid(std::make_unique<SvgPreview>(path));
            break;
        case PreviewKind::pdf:
            content = valid(std::make_unique<PdfPreview>(path));
            break;
        case PreviewKind::markdown:
        case PreviewKind::text:
        case PreviewKind::code:
            content = valid(std::make_unique<TextPreview>(path, kind));
            break;
        case PreviewKind::video:
        case PreviewKind::audio:
            // The player reads the file in the background; a file it cannot play reports failed().
            content = new MediaPreview(url, name, kind);
            break;
        case PreviewKind::html:
            // The engine starts here, at the first page: it is large and slow to start.
            content = new HtmlPreview(url, opener);
            break;
        case PreviewKind::remote:
        case PreviewKind::other:
            break;
    }
    if (!content) content = new FallbackPreview(url, name, kind, std::move(opener));
    content->setParent(parent);
    return content;
}

}  // namespace vireko
