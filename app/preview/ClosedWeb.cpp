// The closed web engine profile, its request guard and its page.
#include "app/preview/ClosedWeb.h"

#include "core/preview/HtmlAccess.h"
#include "core/preview/PreviewKind.h"

#include <unistd.h>
#include <QGuiApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace vireko {

ClosedWebGuard::ClosedWebGuard(const QUrl& page, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), page_(page)
{
}

void ClosedWebGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (htmlMayLoad(page_, info.requestUrl())) return;
    info.block(true);
    ++blocked_;
}

ClosedWebPage::ClosedWebPage(QWebEngineProfile* profile, QUrl page, Opener opener, QObject* parent)
    : QWebEnginePage(profile, parent), page_(std::move(page)), opener_(std::move(opener))
{
}

bool ClosedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked) {
        if (opensInBrowser(url) && opener_) opener_(url);
        return false;
    }
    return isMainFrame && url == page_;
}

ClosedWeb makeClosedWeb(const QUrl& page, QObject* parent)
{
    ClosedWeb web;
    // Kept in memory only: nothing of the page is stored, nothing shared with other pages.
    web.profile = new QWebEngineProfile(parent);
    web.profile->setHttpCacheType(QWebEngineProfile::NoCache);
    web.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    web.guard = new ClosedWebGuard(page, web.profile);
    web.profile->setUrlRequestInterceptor(web.guard);
    QWebEngineSettings* settings = web.profile->settings();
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
    return web;
}

namespace {

void append(const char* name, const QByteArray& flag)
{
    QByteArray flags = qgetenv(name);
    if (flags.contains(flag)) return;
    qputenv(name, flags.isEmpty() ? flag : flags + ' ' + flag);
}

}  // namespace

void prepareWebEngine()
{
    // The engine's sandbox refuses to start as root; the page is untrusted either way and can run no script.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without a display there is no GPU to draw with.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        append("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

}  // namespace vireko
