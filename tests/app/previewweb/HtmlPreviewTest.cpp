// An untrusted HTML page in the preview: it shows, but its script does not run and it reaches neither the
// network nor files outside its folder. (Its own executable: the web engine needs its own sanitizer options.)
#include "app/preview/HtmlPreview.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace vireko;

// A false report of mismatched new and delete inside the engine's library.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

class HtmlPreviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void untrustedPageStaysClosed()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath("site");
        QFile outside(root.filePath("outside.png"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        QFile page(root.filePath("site/page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(
            "<html><head><title>before</title></head><body><h1>Report</h1>"
            "<img src='https://example.com/tracker.png'>"
            "<img src='../outside.png'>"
            "<script>document.title = 'ran';</script></body></html>");
        page.close();

        QList<QUrl> opened;
        HtmlPreview preview(QUrl::fromLocalFile(page.fileName()),
                            [&](const QUrl& url) { opened.append(url); });
        QSignalSpy loaded(&preview, &HtmlPreview::loaded);
        preview.resize(600, 400);
        preview.show();
        QVERIFY(loaded.wait(30000));
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(preview.view()->page()->title(), QStringLiteral("before"));
        // The file outside the folder was asked for and refused; the remote picture never got that far.
        QCOMPARE(preview.blocked(), 1);
        QVERIFY(opened.isEmpty());
    }

    // A page that refreshes itself to another address stays shown: the refused navigation is no failure.
    void refusedRefreshKeepsThePage()
    {
        QTemporaryDir root;
        QFile page(root.filePath("refresh.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(
            "<html><head><title>kept</title><meta http-equiv='refresh' content='0;url=https://example.com/'>"
            "</head><body><h1>Report</h1></body></html>");
        page.close();

        HtmlPreview preview(QUrl::fromLocalFile(page.fileName()), {});
        QSignalSpy failed(&preview, &PreviewContent::failed);
        QSignalSpy engineLoads(preview.view()->page(), &QWebEnginePage::loadFinished);
        preview.resize(600, 400);
        preview.show();
        // The page's own load, then the refused refresh.
        QTRY_COMPARE_WITH_TIMEOUT(engineLoads.count(), 2, 30000);
        QCOMPARE(engineLoads.at(0).first().toBool(), true);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(preview.view()->page()->title(), QStringLiteral("kept"));
    }
};

VIREKO_TEST(HtmlPreviewTest)
#include "HtmlPreviewTest.moc"
