// Thumbnails of pages, text and clips drawn by the page helper process through the item loader: what they
// show, what the page may not reach, the stored thumbnail they leave, and the limits a bad file meets.
#include "app/preview/PageThumbnail.h"
#include "core/items/PageThumbnailHelper.h"
#include "core/items/Thumbnailer.h"
#include "tests/support/TestRegistry.h"

#include <QAtomicInt>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <mutex>

using namespace Qt::StringLiterals;

namespace vireko {
namespace {

constexpr qint64 side = 256;

QString helperProgram()
{
    return QStringLiteral(VIREKO_PAGE_THUMBNAIL_HELPER);
}

QColor pixel(const ImageProbe::Image& image, double fx, double fy)
{
    const auto x = qint64(fx * double(image.width - 1));
    const auto y = qint64(fy * double(image.height - 1));
    const auto* p = reinterpret_cast<const uchar*>(image.rgba.constData()) + 4 * (y * image.width + x);
    return QColor(p[0], p[1], p[2]);
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The share of the picture's top half in dark ink, and whether its corners are a light page.
struct Ink {
    double dark = 0;
    bool lightPage = false;
};

Ink ink(const ImageProbe::Image& image)
{
    qint64 dark = 0;
    qint64 total = 0;
    for (qint64 y = 0; y < image.height / 2; ++y) {
        for (qint64 x = 0; x < image.width; ++x) {
            const QColor c =
                pixel(image, double(x) / double(image.width - 1), double(y) / double(image.height - 1));
            ++total;
            if (c.lightness() < 110) ++dark;
        }
    }
    Ink result;
    result.dark = total ? double(dark) / double(total) : 0;
    result.lightPage =
        pixel(image, 0.01, 0.01).lightness() > 235 && pixel(image, 0.99, 0.99).lightness() > 235;
    return result;
}

// The real providers with each helper run counted.
class CountingProviders : public ThumbnailProviders {
public:
    explicit CountingProviders(std::shared_ptr<const PageThumbnailHelper> helper)
        : system_(nullptr, std::move(helper))
    {
    }
    std::optional<ImageProbe::Image> decode(const QString& path, qint64 maxPixel, qint64 minimumSide) override
    {
        return system_.decode(path, maxPixel, minimumSide);
    }
    std::optional<ImageProbe::Image> external(const QString& path, qint64 size) override
    {
        externals.fetchAndAddRelaxed(1);
        return system_.external(path, size);
    }
    bool writeBack(const ImageProbe::Image& image, const QString& path) override
    {
        return system_.writeBack(image, path);
    }
    QAtomicInt externals;

private:
    SystemThumbnailProviders system_;
};

// Counts every connection made to it, whatever is asked.
class CountingServer : public QTcpServer {
public:
    CountingServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
    }
    int connections = 0;
};

bool processGone(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // A killed child that nobody has reaped yet is a zombie: it no longer runs.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

}  // namespace

class PageThumbnailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QFileInfo(helperProgram()).isExecutable());
        QVERIFY(server_.listen(QHostAddress::LocalHost));
    }

    void drawsEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty: a committed fixture of that name
        QTest::addColumn<QColor>("colour");       // invalid: a page of dark text on light
        const QByteArray port = QByteArray::number(server_.serverPort());
        // A stylesheet, pictures, a frame and a refresh that would all reach out, and a script that would
        // paint the block green.
        const QByteArray remote = "http://127.0.0.1:" + port;
        const QByteArray html = "<html><head><meta http-equiv='refresh' content='0;url=" + remote +
                                "/away'><link rel='stylesheet' href='" + remote +
                                "/style.css'></head><body style='margin:0;background:#fff'>"
                                "<div id='b' style='position:fixed;left:0;top:0;width:100%;height:100%;"
                                "background:#e0401f'></div><img src='" +
                                remote + "/tracker.png'><iframe src='" + remote +
                                "/frame.html'></iframe><img src='https://example.com/tracker.png'>"
                                "<script>document.getElementById('b').style.background='#00ff00';</script>"
                                "</body></html>";
        QTest::newRow("html") << u"page.html"_s << html << QColor(0xE0, 0x40, 0x1F);
        QTest::newRow("markdown") << u"notes.md"_s
                                  << QByteArray(
                                         "# Findings\n\nThe **parser** keeps every line it reads, and "
                                         "the writer flushes them in order.\n\n- one\n- two\n- three\n\n"
                                         "![chart](http://127.0.0.1:" +
                                         port + "/chart.png)\n")
                                  << QColor();
        QByteArray csv = "id,name,score,when\n";
        for (int i = 0; i < 40; ++i)
            csv += QByteArray::number(i) + ",row number " + QByteArray::number(i) + "," +
                   QByteArray::number(i * 7 % 100) + ",2026-12-27T09:00:00Z\n";
        QTest::newRow("csv") << u"table.csv"_s << csv << QColor();
        QTest::newRow("text") << u"log.txt"_s
                              << QByteArray(
                                     "Build started\nCompiling 41 files\nLinking vireko\nAll tests "
                                     "passed\n")
                                     .repeated(8)
                              << QColor();
        QTest::newRow("webm") << u"clip.webm"_s << QByteArray() << QColor(0x20, 0x60, 0xE0);
        QTest::newRow("mp4") << u"clip.mp4"_s << QByteArray() << QColor(0x20, 0x60, 0xE0);
    }

    void drawsEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QColor, colour);
        const QString folder = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u'/' + name;
        if (content.isEmpty()) {
            QVERIFY(QFile::copy(QStringLiteral(VIREKO_TEST_DIR "/fixtures/") + name, path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const int before = server_.connections;

        auto providers =
            std::make_shared<CountingProviders>(std::make_shared<PageThumbnailHelper>(helperProgram()));
        Thumbnailer loader(providers);
        ShelfItem item;
        item.id = u"item"_s;
        item.kind = ShelfItemKind::file;
        item.fileURL = QUrl::fromLocalFile(path);
        const QString stored = folder + u"/stored.jpg"_s;
        const auto image = loader.load({item, stored, double(side)});
        QVERIFY(image);
        QCOMPARE(std::max(image->width, image->height), side);
        if (colour.isValid()) {
            const QColor centre = pixel(*image, 0.5, 0.5);
            QVERIFY2(near(centre, colour, 40), qPrintable(centre.name()));
        } else {
            const Ink seen = ink(*image);
            QVERIFY(seen.lightPage);
            QVERIFY2(seen.dark > 0.01, qPrintable(QString::number(seen.dark)));
        }
        // Nothing reached the network; the server's loop has run while the loader waited for the helper.
        QCoreApplication::processEvents();
        QCOMPARE(server_.connections, before);

        // The picture became the stored thumbnail: the next load reads it and starts no helper.
        loader.waitForDone();
        QVERIFY(QFileInfo(stored).size() > 0);
        QCOMPARE(providers->externals.loadRelaxed(), 1);
        QVERIFY(loader.load({item, stored, double(side)}));
        QCOMPARE(providers->externals.loadRelaxed(), 1);
    }

    // Files that look like a kind the helper draws but are not: no picture, and the failure is remembered.
    void badFilesFailOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("broken video") << u"broken.mp4"_s << QByteArray("not a video at all").repeated(50);
        QTest::newRow("binary text") << u"data.txt"_s
                                     << QByteArray(
                                            "\x7f"
                                            "ELF\0\0\1\2",
                                            8)
                                            .repeated(50);
    }

    void badFilesFailOnce()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = dir_.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        auto providers =
            std::make_shared<CountingProviders>(std::make_shared<PageThumbnailHelper>(helperProgram()));
        Thumbnailer loader(providers);
        ShelfItem item;
        item.id = name;
        item.fileURL = QUrl::fromLocalFile(path);
        QVERIFY(!loader.load({item, dir_.filePath(name + u".jpg"_s), double(side)}));
        QVERIFY(!loader.load({item, dir_.filePath(name + u".jpg"_s), double(side)}));
        QCOMPARE(providers->externals.loadRelaxed(), 1);
        loader.waitForDone();
        QVERIFY(!QFileInfo::exists(dir_.filePath(name + u".jpg"_s)));
    }

    // The helper is started only for the kinds it draws, with its memory limit, and a helper that
    // runs over its time is killed with everything it started.
    void helperIsLimited()
    {
        const QString report = dir_.filePath(u"limit.txt"_s);
        const QString pidFile = dir_.filePath(u"child.pid"_s);
        const QString script = dir_.filePath(u"fake-helper"_s);
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$1\" > '" + report.toUtf8() + "'\nsleep 300 &\necho $! > '" +
                   pidFile.toUtf8() + "'\nwait\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
        const QString page = dir_.filePath(u"slow.html"_s);
        QFile html(page);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write("<p>slow</p>");
        html.close();
        const QString picture = dir_.filePath(u"picture.png"_s);
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(picture));

        // A picture never goes to the helper.
        QVERIFY(!PageThumbnailHelper::draws(picture));
        QVERIFY(PageThumbnailHelper::draws(page));

        // A twentieth of the page's time: a second, still far more than the fake needs to write its report.
        const PageThumbnailHelper helper(script, 0.05);
        QVERIFY(!helper.thumbnail(page, side));
        QFile limit(report);
        QVERIFY(limit.open(QIODevice::ReadOnly));
        QCOMPARE(limit.readAll().trimmed(),
                 "--data-limit=" +
                     QByteArray::number(PageThumbnailHelper::limitsFor(PreviewKind::html)->memoryBytes));
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const qint64 child = pid.readAll().trimmed().toLongLong();
        QVERIFY(child > 0);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 30000);
    }

    // The helper takes its data limit before the engine starts: far too little, and no picture is made.
    void helperKeepsItsDataLimit()
    {
        if (!PageThumbnailHelper::limitsMemory) QSKIP("a sanitizer build's helper runs without a data limit");
        const QString page = dir_.filePath(u"limited.html"_s);
        QFile html(page);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write("<p>limited</p>");
        html.close();
        const QString output = dir_.filePath(u"limited.png"_s);
        QProcess helper;
        helper.start(helperProgram(), {u"--data-limit=%1"_s.arg(16 * 1024 * 1024), page, output, u"64"_s});
        QVERIFY(helper.waitForFinished(120000));
        QVERIFY(helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0);
        QVERIFY(!QFileInfo::exists(output));
    }

    // A file that only looks like text is not drawn as a page of noise.
    void textPageRefusesBinary()
    {
        const QString path = dir_.filePath(u"blob.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("{\"a\":\0\0\0}", 10));
        file.close();
        QVERIFY(drawTextPage(path, PreviewKind::code, int(side)).isNull());
        QVERIFY(drawTextPage(dir_.filePath(u"missing.txt"_s), PreviewKind::text, int(side)).isNull());
    }

private:
    QTemporaryDir dir_;
    CountingServer server_;
};

VIREKO_TEST(PageThumbnailTest)

}  // namespace vireko

#include "PageThumbnailTest.moc"
