#include "app/preview/HtmlPreview.h"

#include "app/preview/ClosedWeb.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace vireko {

void HtmlPreview::prepareEngine()
{
    prepareWebEngine();
}

HtmlPreview::HtmlPreview(const QUrl& file, Opener opener, QWidget* parent)
    : PreviewContent(parent), guard_(nullptr), view_(nullptr)
{
    setObjectName(QStringLiteral("html"));
    prepareEngine();
    const ClosedWeb web = makeClosedWeb(file, this);
    guard_ = web.guard;

    view_ = new QWebEngineView(this);
    auto* page = new ClosedWebPage(web.profile, file, std::move(opener), view_);
    view_->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(page, &QWebEnginePage::loadFinished, this, [this, shown = false](bool ok) mutable {
        // Once the page is in, a failed load is a navigation it asked for and was refused (a refresh to
        // elsewhere): the page stays as it was.
        if (shown) return;
        shown = ok;
        Q_EMIT loaded(ok);
        if (!ok) Q_EMIT failed();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { Q_EMIT failed(); });
    page->load(file);
}

HtmlPreview::~HtmlPreview()
{
    // The page goes before its profile.
    delete view_;
}

int HtmlPreview::blocked() const
{
    return guard_->blocked();
}

}  // namespace vireko
