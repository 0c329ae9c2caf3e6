// The web engine set up for untrusted local pages, shared by the preview window and the page thumbnails: a
// profile of its own in memory, no scripts, plugins or remote loads, and only the page's own folder readable.
#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>

class QWebEngineProfile;

namespace vireko {

// Lets through only what the page may load and counts the rest.
class ClosedWebGuard final : public QWebEngineUrlRequestInterceptor {
public:
    ClosedWebGuard(const QUrl& page, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    int blocked() const { return blocked_; }

private:
    QUrl page_;
    int blocked_ = 0;
};

// Stays on the page: every navigation but the first load is refused; an https link goes to `opener`.
class ClosedWebPage final : public QWebEnginePage {
public:
    using Opener = std::function<void(const QUrl&)>;
    ClosedWebPage(QWebEngineProfile* profile, QUrl page, Opener opener, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    QUrl page_;
    Opener opener_;
};

struct ClosedWeb {
    QWebEngineProfile* profile = nullptr;
    ClosedWebGuard* guard = nullptr;  // owned by the profile
};

// A fresh off-the-record profile for `page` with the closed settings and guard; the caller deletes it after
// every page that uses it.
ClosedWeb makeClosedWeb(const QUrl& page, QObject* parent);

// Before the engine's first use: no sandbox when running as root, software drawing without a display.
void prepareWebEngine();

}  // namespace vireko
