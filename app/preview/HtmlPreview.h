// An HTML page in the web engine, treated as untrusted: no scripts, no plugins, no network; only the page
// and the files of its own folder load. A link to an https address opens in the browser.
#pragma once

#include "app/preview/PreviewContent.h"

class QWebEngineView;

namespace vireko {

class ClosedWebGuard;

class HtmlPreview final : public PreviewContent {
    Q_OBJECT
public:
    HtmlPreview(const QUrl& file, Opener opener, QWidget* parent = nullptr);
    ~HtmlPreview() override;
    QSize preferredSize() const override { return {900, 700}; }
    PreviewKind kind() const override { return PreviewKind::html; }
    QWebEngineView* view() const { return view_; }
    // Requests the interceptor turned away, for the tests.
    int blocked() const;

    // Before the engine's first use: no sandbox when running as root, software drawing without a display.
    static void prepareEngine();

Q_SIGNALS:
    void loaded(bool ok);

private:
    ClosedWebGuard* guard_;
    QWebEngineView* view_;
};

}  // namespace vireko
