#include "app/preview/HtmlPreview.h"

#include "core/preview/HtmlAccess.h"

#include <unistd.h>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace vireko {

// Lets through only what the page may load and counts the rest.
class HtmlPreview::Guard final : public QWebEngineUrlRequestInterceptor {
public:
    Guard(const QUrl& page, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), page_(page) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (htmlMayLoad(page_, info.requestUrl())) return;
        info.block(true);
        ++blocked;
    }
    int blocked = 0;

private:
    QUrl page_;
};

namespace {

// Stays on the page: every navigation but the first load is refused; an https link goes to the browser.
class ClosedPage final : public QWebEnginePage {
public:
    ClosedPage(QWebEngineProfile* profile, QUrl page, PreviewContent::Opener opener, QObject* parent)
        : QWebEnginePage(profile, parent), page_(std::move(page)), opener_(std::move(opener))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            if (opensInBrowser(url) && opener_) opener_(url);
            return false;
        }
        return isMainFrame && url == page_;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    QUrl page_;
    PreviewContent::Opener opener_;
};

void append(const char* name, const QByteArray& flag)
{
    QByteArray flags = qgetenv(name);
    if (flags.contains(flag)) return;
    qputenv(name, flags.isEmpty() ? flag : flags + ' ' + flag);
}

}  // namespace

void HtmlPreview::prepareEngine()
{
    // The engine's sandbox refuses to start as root; the page is untrusted either way and can run no script.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without a display there is no GPU to draw with.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        append("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

HtmlPreview::HtmlPreview(const QUrl& file, Opener opener, QWidget* parent)
    : PreviewContent(parent), guard_(nullptr), view_(nullptr)
{
    setObjectName(QStringLiteral("html"));
    prepareEngine();
    // A profile of its own, kept in memory only: nothing of the page is stored, nothing shared with others.
    auto* profile = new QWebEngineProfile(this);
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    guard_ = new Guard(file, profile);
    profile->setUrlRequestInterceptor(guard_);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    view_ = new QWebEngineView(this);
    auto* page = new ClosedPage(profile, file, std::move(opener), view_);
    view_->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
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
    return guard_->blocked;
}

}  // namespace vireko
