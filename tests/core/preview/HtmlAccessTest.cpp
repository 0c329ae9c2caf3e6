// What an HTML page in the preview may load: itself and its own folder only.
#include "core/preview/HtmlAccess.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

class HtmlAccessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requests_data()
    {
        QTest::addColumn<QString>("request");  // relative to the page's folder, or a full address
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the page") << "page.html" << true;
        QTest::newRow("a picture beside it") << "chart.png" << true;
        QTest::newRow("a file in a subfolder") << "assets/style.css" << true;
        QTest::newRow("up and out") << "../secret.txt" << false;
        QTest::newRow("up and back in") << "assets/../chart.png" << true;
        QTest::newRow("a sibling folder with the same prefix") << "../site-other/x.png" << false;
        QTest::newRow("a link out of the folder") << "link/passwd" << false;
        QTest::newRow("https") << "https://example.com/x.png" << false;
        QTest::newRow("http") << "http://localhost/x.png" << false;
        QTest::newRow("data") << "data:text/plain,hi" << false;
        QTest::newRow("file with a host") << "file://server/share/x" << false;
        QTest::newRow("another absolute file") << "file:///etc/passwd" << false;
    }
    void requests()
    {
        QFETCH(QString, request);
        QFETCH(bool, allowed);
        QTemporaryDir root;
        QDir(root.path()).mkpath("site/assets");
        QDir(root.path()).mkpath("site-other");
        QFile(root.filePath("site/chart.png")).open(QIODevice::WriteOnly);
        QFile(root.filePath("secret.txt")).open(QIODevice::WriteOnly);
        QFile::link(QStringLiteral("/etc"), root.filePath("site/link"));
        const QUrl page = QUrl::fromLocalFile(root.filePath("site/page.html"));
        const QUrl url =
            request.contains(':') ? QUrl(request) : QUrl::fromLocalFile(root.path() + "/site/" + request);
        QCOMPARE(htmlMayLoad(page, url), allowed);
    }
};

VIREKO_TEST(HtmlAccessTest)
#include "HtmlAccessTest.moc"
