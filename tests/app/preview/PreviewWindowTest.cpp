// The preview window offscreen: the renderer chosen for each kind on small files made here, the fallback for
// what cannot be shown, untrusted SVGs kept from other files, bounded text reads, the transition picture, and
// the keys handed to the shelf.
#include "app/platform/ScreenSpace.h"
#include "app/preview/FallbackPreview.h"
#include "app/preview/ImagePreview.h"
#include "app/preview/NameLabel.h"
#include "app/preview/PdfPreview.h"
#include "app/preview/PreviewHost.h"
#include "app/preview/SvgPreview.h"
#include "app/preview/TextPreview.h"
#include "app/preview/TransitionPicture.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <map>

using namespace vireko;

// Checks the preview from its renderers up to the whole window, with files written to a temporary
// directory. The first tests build a renderer directly and read its state or a grabbed picture of
// it; the later ones tell a PreviewHost's controller to show a file and then look at the panel.
// Those hosts get an IdleScheduler, so changes come from the calls themselves and from Qt's event
// loop. They also turn the zoom off, except in the test that follows the zoom. The declaration
// here lets PreviewKind be a column of test data and has to stand outside any namespace.
Q_DECLARE_METATYPE(vireko::PreviewKind)

namespace {

// Timers that never fire on their own: the tests here look at the window, not at the clock.
class IdleScheduler final : public Scheduler {
public:
    // Keeps the work under a new id and drops the delay; nothing here runs it.
    Id after(double, std::function<void()> work) override
    {
        work_[next_] = std::move(work);
        return next_++;
    }
    // An id that is unknown or already cancelled is ignored, since erasing a missing key does
    // nothing.
    void cancel(Id id) override { work_.erase(id); }
    // Posted work is stored like a timer, so it does not run either.
    void post(std::function<void()> work) override { after(0, std::move(work)); }
    std::map<Id, std::function<void()>> work_;
    // Ids start at 1, so 0 is not handed out.
    Id next_ = 1;
};

QImage solid(int w, int h, QColor colour)
{
    // A format without transparency: every pixel is opaque, which the colour checks count on.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Watches the preview window and its zoom picture: where the picture's window stood on every frame, what it
// showed when the preview window first painted on screen, and whether it was still there then.
class ZoomWatch final : public QObject {
public:
    // The filter sits on the application because the zoom picture does not exist yet when the
    // watch is made. Create the watch before show(), or the first frames are missed, and after the
    // host, so that it goes before the panel it refers to.
    explicit ZoomWatch(PreviewPanel& panel) : panel_(panel) { qApp->installEventFilter(this); }
    // Turns null when the picture is deleted, so the comparisons below do not meet an old pointer.
    QPointer<const QWidget> zoom;
    QList<QRect> zoomGeometries;
    QImage zoomAtHandOff;
    bool panelPainted = false;
    bool zoomThereWhenPanelPainted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Looked up on every event, because the picture appears and is replaced without notice.
        // This comes first, so that the picture's very first paint is already counted by the next
        // line.
        if (const QWidget* z = panel_.zoomPicture(); z && z != zoom) zoom = z;
        if (watched == zoom && event->type() == QEvent::Paint) zoomGeometries.append(zoom->geometry());
        // A hidden widget also receives paint events while it is being grabbed, hence the check
        // that the window is on screen. The filter runs before the panel handles the event, so the
        // picture is caught just before the window draws its first content.
        if (watched == &panel_ && event->type() == QEvent::Paint && panel_.QWidget::isVisible() &&
            !panelPainted) {
            panelPainted = true;
            zoomThereWhenPanelPainted = zoom && zoom->isVisible();
            if (zoomThereWhenPanelPainted)
                zoomAtHandOff = const_cast<QWidget*>(zoom.data())->grab().toImage();
        }
        // Only looks: returning true would keep the events from the widgets.
        return false;
    }

private:
    PreviewPanel& panel_;
};

}  // namespace

// The files live in dir_ for the whole run and are removed with this object. Each test writes the
// ones it needs itself, so the tests can run alone or in another order.
class PreviewWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }
    // Replaces a file of the same name and gives its path, or an empty string if it cannot be
    // opened. It is closed before the caller reads it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return file.fileName();
    }
    QString writePdf(const QString& name, int pages)
    {
        QPdfWriter writer(path(name));
        // At 72 dots an inch one unit is one point, so the text below stands 100 points from the
        // left and top.
        writer.setResolution(72);
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer begins with a page already open; a call for the first one too would leave
            // an empty page in front.
            if (i) writer.newPage();
            p.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
        }
        // Ending the painter completes the document, which must be whole before its path is handed
        // out.
        p.end();
        return path(name);
    }
    QImage grab(PreviewContent* content, QSize size)
    {
        // The widget need not be on screen: grab() lays it out and draws it at this size.
        content->resize(size);
        return content->grab().toImage();
    }

private Q_SLOTS:
    void rendererByKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<PreviewKind>("kind");
        QTest::newRow("png") << "a.png"
                             << "image" << PreviewKind::image;
        QTest::newRow("svg") << "a.svg"
                             << "svg" << PreviewKind::svg;
        QTest::newRow("pdf") << "a.pdf"
                             << "pdf" << PreviewKind::pdf;
        QTest::newRow("markdown") << "a.md"
                                  << "text" << PreviewKind::markdown;
        QTest::newRow("json") << "a.json"
                              << "text" << PreviewKind::code;
        QTest::newRow("plain") << "a.txt"
                               << "text" << PreviewKind::text;
        // The kind still follows the name when the renderer is the fallback, so the corrupt rows
        // expect both.
        QTest::newRow("corrupt png") << "bad.png"
                                     << "fallback" << PreviewKind::image;
        QTest::newRow("corrupt svg") << "bad.svg"
                                     << "fallback" << PreviewKind::svg;
        QTest::newRow("corrupt pdf") << "bad.pdf"
                                     << "fallback" << PreviewKind::pdf;
        // This name is not among the files written by the test.
        QTest::newRow("missing text") << "missing.txt"
                                      << "fallback" << PreviewKind::text;
        QTest::newRow("binary") << "a.bin"
                                << "fallback" << PreviewKind::other;
        QTest::newRow("binary named as text") << "nul.txt"
                                              << "fallback" << PreviewKind::text;
    }
    void rendererByKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, renderer);
        QFETCH(PreviewKind, kind);
        solid(40, 30, Qt::green).save(path("a.png"));
        write("a.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='40'><rect width='50' "
              "height='40' fill='blue'/></svg>");
        writePdf("a.pdf", 1);
        write("a.md", "# Title\n\nSome *text*.\n");
        write("a.json", "{\"a\": 1}\n");
        write("a.txt", "hello\n");
        // The length keeps the zero byte and what follows it; without it the file would hold just
        // abc and pass as text.
        write("nul.txt", QByteArray("abc\0def", 7));
        // The signature is that of a real PNG, so it takes an attempt to decode the picture to
        // find it broken.
        write("bad.png", QByteArray::fromHex("89504e470d0a1a0a") + "garbage");
        write("bad.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
        write("bad.pdf", "%PDF-1.4\nthis is not a document");
        // The literal is split because E is a hex digit and would be read as part of the escape
        // before it. The length, 10, takes in the trailing zero bytes.
        write("a.bin", QByteArray("\x7f"
                                  "ELF\x02\x01\x01\0\0\0",
                                  10));
        // Owns the content made below and deletes it at the end of the test.
        QWidget parent;
        PreviewContent* content = PreviewContent::make(QUrl::fromLocalFile(path(name)), name, {}, &parent);
        QCOMPARE(content->objectName(), renderer);
        QCOMPARE(content->kind(), kind);
        QCOMPARE(content->parentWidget(), &parent);
        QVERIFY(!content->preferredSize().isEmpty());
        // Every renderer draws without trouble, the fallback included.
        QVERIFY(!grab(content, {300, 200}).isNull());
    }

    void fallbackShowsNameSizeAndOpens()
    {
        const QString file = write("report.bin", QByteArray(2048, '\1'));
        QList<QUrl> opened;
        // The function passed in stands in for the desktop, so the click opens nothing and the
        // address can be compared.
        FallbackPreview fallback(QUrl::fromLocalFile(file), QStringLiteral("report.bin"), PreviewKind::other,
                                 [&](const QUrl& url) { opened.append(url); });
        QCOMPARE(fallback.findChild<NameLabel*>("name")->name(), QStringLiteral("report.bin"));
        // The file is 2,048 bytes; only the digit is checked, not the unit or the way the number
        // is written.
        QVERIFY(fallback.findChild<QLabel*>("size")->text().contains("2"));
        auto* open = fallback.findChild<QPushButton*>("open");
        QCOMPARE(open->text(), QStringLiteral("Open"));
        open->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    }

    void remoteOpensOnlyHttpsInTheBrowser_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QUrl("https://claude.ai/artifact/1") << true;
        QTest::newRow("http") << QUrl("http://example.com/a") << false;
        QTest::newRow("ftp") << QUrl("ftp://example.com/a") << false;
    }
    void remoteOpensOnlyHttpsInTheBrowser()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        QWidget parent;
        // A remote address gets the fallback immediately; nothing waits here for a network.
        PreviewContent* content = PreviewContent::make(
            url, QStringLiteral("artifact"), [&](const QUrl& u) { opened.append(u); }, &parent);
        QCOMPARE(content->objectName(), QStringLiteral("fallback"));
        auto* button = content->findChild<QPushButton*>("open");
        QCOMPARE(button->text(), QStringLiteral("Open in Browser"));
        QCOMPARE(button->isEnabled(), opens);
        // Clicking a disabled button does nothing in Qt, so for http and ftp the function must not
        // have been called.
        button->click();
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }

    void imageFollowsItsOrientation()
    {
        // A 40×20 JPEG whose orientation says: turn a quarter clockwise.
        QImageWriter writer(path("turned.jpg"));
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(solid(40, 20, Qt::red)));
        ImagePreview preview(path("turned.jpg"));
        QVERIFY(preview.isValid());
        // The pixels are stored as 40×20 with a note to turn them. A reader that ignored the note
        // would give 40×20 here.
        QCOMPARE(preview.image().size(), QSize(20, 40));
    }

    void animatedGifPlays()
    {
        // Two frames of a GIF, written by hand: 1×1 pixels, red then blue, looping.
        const QByteArray gif = QByteArray::fromHex(
            "47494638396101000100800000ff00000000ff21ff0b4e45545343415045322e300301000000"
            "21f904000a0000002c000000000100010000020244010021f904000a0000002c00000000010001"
            "000002024c01003b");
        write("blink.gif", gif);
        ImagePreview preview(path("blink.gif"));
        QVERIFY(preview.isValid());
        QVERIFY(preview.isAnimated());
    }

    void svgNeverLoadsOtherFiles()
    {
        // The picture exists and can be read, so its absence from the result means that it was not
        // loaded, not that it was missing.
        solid(64, 64, Qt::red).save(path("secret.png"));
        write("agent.svg", QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                                          "xmlns:xlink='http://www.w3.org/1999/xlink' width='64' height='64'>"
                                          "<rect width='64' height='64' fill='white'/>"
                                          "<image xlink:href='%1' width='64' height='64'/></svg>")
                               .arg(path("secret.png"))
                               .toUtf8());
        SvgPreview preview(path("agent.svg"));
        QVERIFY(preview.isValid());
        const QImage shot = grab(&preview, {64, 64});
        const QColor middle = shot.pixelColor(32, 32);
        // White has both red and green high, while the red picture would cover the whole square
        // and leave green at 0. Green is therefore the channel that decides.
        QVERIFY2(middle.red() > 200 && middle.green() > 200, qPrintable(middle.name()));
    }

    void pdfShowsEveryPage()
    {
        PdfPreview preview(writePdf("two.pdf", 2));
        QVERIFY(preview.isValid());
        // The page count is there right after construction, with no event loop in between.
        QCOMPARE(preview.pageCount(), 2);
        QCOMPARE(preview.view()->pageMode(), QPdfView::PageMode::MultiPage);
        QCOMPARE(preview.view()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    }

    void largeTextIsReadInPieces()
    {
        QByteArray big;
        // Two full pieces and a bit more, so that a third is left after one scroll to the end. The
        // 26-byte lines need not match the piece size, so a piece may end inside a line.
        while (big.size() < TextPreview::chunkBytes * 2 + 100)
            big += "a line of a long log file\n";
        write("big.log", big);
        TextPreview preview(path("big.log"), PreviewKind::code);
        QVERIFY(preview.isValid());
        QCOMPARE(preview.readBytes(), TextPreview::chunkBytes);
        QVERIFY(!preview.atEnd());
        // Scrolling to the end brings the next piece.
        preview.resize(400, 300);
        QScrollBar* bar = preview.editor()->verticalScrollBar();
        // The scroll bar reports its new value during this call, so the next piece has been read
        // when it returns.
        bar->setValue(bar->maximum());
        QCOMPARE(preview.readBytes(), 2 * TextPreview::chunkBytes);
        // readMore() gives false once nothing is left, which ends the loop.
        while (preview.readMore()) {
        }
        QVERIFY(preview.atEnd());
        // The joined pieces must equal the file exactly, with nothing lost or doubled where one
        // ends and the next begins.
        QVERIFY(preview.editor()->toPlainText().toUtf8() == big);
    }

    void markdownIsRendered()
    {
        write("notes.md", "# Heading\n\n- one\n- two\n\n![x](/etc/hostname)\n");
        TextPreview preview(path("notes.md"), PreviewKind::markdown);
        QVERIFY(preview.isValid());
        const QString text = preview.editor()->toPlainText();
        QVERIFY(text.contains("Heading"));
        // The words remain but the mark is gone, so the text was parsed and not just displayed.
        QVERIFY(!text.contains("# Heading"));
        // The picture it names is not read.
        QVERIFY(!preview.editor()
                     ->document()
                     ->resource(QTextDocument::ImageResource, QUrl("/etc/hostname"))
                     .isValid());
    }

    void transitionPictureFillsTheThumbnailFrame()
    {
        // A square thumbnail: red top quarter, blue bottom quarter, green between.
        QImage thumb(64, 64, QImage::Format_RGB32);
        thumb.fill(Qt::green);
        // The painter is a temporary and is gone at the end of the statement, so the image is free
        // for the next one.
        QPainter(&thumb).fillRect(0, 0, 64, 16, Qt::red);
        QPainter(&thumb).fillRect(0, 48, 64, 16, Qt::blue);
        // To fill 120×90 the square is scaled by its width, 120 / 64 = 1.875. Each 16-row band
        // becomes 30 rows high.
        const QImage picture = transitionPicture(thumb, QSizeF(120, 90), 10);
        QCOMPARE(picture.size(), QSize(120, 90));
        // Drawn 120×120 and centred: 15 points cut off at top and bottom, so red shows from row 0 to 14.
        QCOMPARE(picture.pixelColor(60, 5), QColor(Qt::red));
        // After the cut of 15 rows, green runs from row 15 to 74 and blue from 75 to 89.
        QCOMPARE(picture.pixelColor(60, 20), QColor(Qt::green));
        QCOMPARE(picture.pixelColor(60, 84), QColor(Qt::blue));
        // Rounded corners.
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(picture.pixelColor(119, 89).alpha(), 0);
        // With a radius of 10 the curve ends at x = 10, where the top edge is fully opaque again.
        QCOMPARE(picture.pixelColor(10, 0).alpha(), 255);
        // Without a thumbnail, or with a frame of no width, there is no picture, and the caller
        // gets a null image.
        QVERIFY(transitionPicture(QImage(), QSizeF(120, 90), 10).isNull());
        QVERIFY(transitionPicture(thumb, QSizeF(0, 90), 10).isNull());
    }

    void zoomIsOnePictureThatTurnsIntoTheWindow()
    {
        IdleScheduler scheduler;
        PreviewHost host(scheduler, 1, {}, {});
        host.panel().setZoomSeconds(0.3);
        solid(400, 300, Qt::darkCyan).save(path("zoom.png"));
        // Red against the file's dark cyan, so that a grabbed pixel tells which of the two
        // pictures is showing.
        solid(132, 99, Qt::red).save(path("zoom-thumb.png"));
        const Rect tile = ScreenSpace::fromQt(QRectF(60, 40, 132, 99));
        // In place before show(), which already creates the picture.
        ZoomWatch watch(host.panel());
        host.controller().show(
            QUrl::fromLocalFile(path("zoom.png")), "zoom.png", std::nullopt,
            [tile] { return std::optional<Rect>(tile); }, path("zoom-thumb.png"));
        QVERIFY(host.panel().zoomPicture());
        // While the picture zooms the real window is still hidden; the qualified call asks QWidget
        // itself.
        QVERIFY(!host.panel().QWidget::isVisible());
        // Both must hold: the window has painted on screen, and the picture has been taken away
        // after it.
        QTRY_VERIFY_WITH_TIMEOUT(watch.panelPainted && !host.panel().zoomPicture(), 30000);
        // One window, standing still over the whole path while the picture moves inside it.
        QVERIFY(watch.zoomGeometries.size() >= 2);
        for (const QRect& g : watch.zoomGeometries)
            QCOMPARE(g, watch.zoomGeometries.first());
        const QRect window = host.panel().geometry();
        // The picture's window covers the start and the end of the path, the tile and the final
        // window, and so need not move.
        QVERIFY(watch.zoomGeometries.first().contains(window));
        QVERIFY(watch.zoomGeometries.first().contains(QRect(60, 40, 132, 99)));
        // The picture stayed until the window painted, and by then it was the window's own look: no blank, no
        // second picture.
        QVERIFY(watch.zoomThereWhenPanelPainted);
        const QImage last = watch.zoomAtHandOff;
        // The window's centre, counted from the corner of the picture's window.
        const QPoint middle = window.center() - watch.zoomGeometries.first().topLeft();
        // An image counts device pixels, so the point is multiplied by the ratio. Dark cyan is (0,
        // 128, 128); the red thumbnail, with green 0, would fall outside the limits.
        const QColor seen = last.pixelColor(middle * last.devicePixelRatio());
        QVERIFY2(qAbs(seen.red() - QColor(Qt::darkCyan).red()) < 24 &&
                     qAbs(seen.green() - QColor(Qt::darkCyan).green()) < 24,
                 qPrintable(seen.name()));

        // Closing starts from the window's look, with the window already gone.
        host.controller().close();
        // Hidden during close() itself, before any event is processed.
        QVERIFY(!host.panel().QWidget::isVisible());
        const QWidget* closing = host.panel().zoomPicture();
        QVERIFY(closing);
        // Grabbed before the event loop runs, so this is the state in which the closing zoom
        // begins.
        const QImage start = const_cast<QWidget*>(closing)->grab().toImage();
        const QPoint at = window.center() - closing->geometry().topLeft();
        const QColor first = start.pixelColor(at * start.devicePixelRatio());
        QVERIFY2(qAbs(first.green() - QColor(Qt::darkCyan).green()) < 24 && first.red() < 60,
                 qPrintable(first.name()));
        QTRY_VERIFY_WITH_TIMEOUT(!host.panel().zoomPicture(), 30000);
        QVERIFY(!host.controller().isOpen());
    }

    void showAndCloseThroughTheWindow()
    {
        IdleScheduler scheduler;
        // The third argument is a function that gives the number of the compare key.
        PreviewHost host(scheduler, 1, [] { return 9; }, {});
        host.panel().setZoomSeconds(0);
        int changes = 0;
        host.controller().onChange = [&] { ++changes; };
        solid(300, 200, Qt::darkCyan).save(path("show.png"));
        host.controller().show(QUrl::fromLocalFile(path("show.png")), "show.png", std::nullopt, {}, {});
        QVERIFY(host.controller().isOpen());
        QVERIFY(host.panel().QWidget::isVisible());
        QCOMPARE(host.panel().title(), QStringLiteral("show.png"));
        QCOMPARE(host.panel().content()->objectName(), QStringLiteral("image"));
        // Centred on the screen's visible area.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of slack for the rounding of the centre.
        QVERIFY(qAbs(host.panel().geometry().center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(host.panel().geometry().center().y() - available.center().y()) <= 1);
        QCOMPARE(changes, 1);
        // The window's own close button.
        host.panel().userClose();
        QVERIFY(!host.controller().isOpen());
        QVERIFY(!host.panel().QWidget::isVisible());
        // One change came from showing; closing through the window's own button adds two more.
        QCOMPARE(changes, 3);
        // With the preview closed there is no frame to report, not merely an empty one.
        QCOMPARE(host.controller().panelFrame(), std::nullopt);
    }

    void dragOnTheSizeGripIsALiveResize()
    {
        IdleScheduler scheduler;
        PreviewHost host(scheduler, 1, {}, {});
        host.panel().setZoomSeconds(0);
        solid(300, 200, Qt::darkCyan).save(path("drag.png"));
        host.controller().show(QUrl::fromLocalFile(path("drag.png")), "drag.png", std::nullopt, {}, {});
        auto* grip = host.panel().findChild<QSizeGrip*>();
        QVERIFY(grip);
        // The press alone starts the live resize; the calls to resize() below take the place of
        // the pointer's movement.
        QTest::mousePress(grip, Qt::LeftButton);
        QVERIFY(host.panel().inLiveResize());
        const QPoint topLeft = host.panel().geometry().topLeft();
        host.panel().resize(host.panel().size() + QSize(60, 40));
        // During the drag the corner opposite the grip stays put. Centring now would pull the grip
        // away from the pointer.
        QCOMPARE(host.panel().geometry().topLeft(), topLeft);
        QTest::mouseRelease(grip, Qt::LeftButton);
        QVERIFY(!host.panel().inLiveResize());
        // Letting go does not centre the window either; it stays where the user left it.
        QCOMPARE(host.panel().geometry().topLeft(), topLeft);
        // A resize of the window's own (new content) centres it again.
        host.panel().resize(host.panel().size() - QSize(100, 80));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // This can tell the two behaviours apart: growing by 60 moved the centre 30 to the right,
        // and shrinking by 100 with a fixed corner would leave it 20 to the left.
        QVERIFY(qAbs(host.panel().geometry().center().x() - available.center().x()) <= 1);
    }

    void documentsOpenAtTheTop_data()
    {
        // Each row gives a first part and a line that is repeated until the file is long enough to
        // scroll.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("csv") << "table.csv" << QByteArray("name,size,when\n")
                             << QByteArray("shot.png,2048,noon\n");
        QTest::newRow("json") << "data.json" << QByteArray("[\n") << QByteArray("  {\"a\": 1},\n");
        QTest::newRow("text") << "notes.txt" << QByteArray("First line\n") << QByteArray("more words\n");
        QTest::newRow("markdown") << "readme.md" << QByteArray("# Title\n\n")
                                  << QByteArray("A paragraph of notes.\n\n");
        // More than one piece: the later pieces come only when the reader scrolls down.
        QTest::newRow("long log") << "build.log" << QByteArray("started\n")
                                  << QByteArray(200, 'x') + QByteArray("\n");
    }
    void documentsOpenAtTheTop()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, line);
        QByteArray bytes = first;
        // 6,000 bytes for the short kinds; the log gets three pieces, so that most of it is still
        // unread at the start.
        for (int i = 0; bytes.size() < (name.endsWith(".log") ? 3 * TextPreview::chunkBytes : 6000); ++i)
            bytes += line;
        write(name, bytes);
        IdleScheduler scheduler;
        PreviewHost host(scheduler, 1, {}, {});
        host.panel().setZoomSeconds(0);
        host.controller().show(QUrl::fromLocalFile(path(name)), name, std::nullopt, {}, {});
        QVERIFY(QTest::qWaitForWindowExposed(&host.panel()));
        auto* text = qobject_cast<TextPreview*>(host.panel().content());
        QVERIFY(text);
        QScrollBar* bar = text->editor()->verticalScrollBar();
        // A text that fits its view stands at 0 in any case, so the check means something only
        // once there is room to scroll.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 30000);
        // Lets events still waiting do their work first, as one of them might move the view.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
        // The first line is the one in view.
        const QTextCursor top = text->editor()->cursorForPosition(QPoint(4, 4));
        QCOMPARE(top.blockNumber(), 0);
        // Opening and laying out the text must not bring further pieces; that is left to
        // scrolling.
        if (name.endsWith(".log")) QCOMPARE(text->readBytes(), TextPreview::chunkBytes);
    }

    void fallbackShowsTheItemsOwnName_data()
    {
        // The bytes go to disk under the stored name, while the window is given the item's name.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("item");
        QTest::newRow("file of no kind") << QByteArray(2048, '\1') << "3ab04c9e1f2d77d5.bin"
                                         << "build cache";
        QTest::newRow("unreadable picture") << QByteArray::fromHex("89504e470d0a1a0a") + "garbage"
                                            << "5be1e0c47a21d9f0.png"
                                            << "chart.png";
        QTest::newRow("unplayable sound")
            << QByteArray("RIFF\0\0\0\0WAVEjunkjunkjunk", 24) + QByteArray(512, '\x5a')
            << "c0ffee12d4e5a6b7.wav"
            << "voice note.wav";
    }
    void fallbackShowsTheItemsOwnName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, stored);
        QFETCH(QString, item);
        const QString file = write(stored, bytes);
        IdleScheduler scheduler;
        PreviewHost host(scheduler, 1, {}, {});
        host.panel().setZoomSeconds(0);
        host.controller().show(QUrl::fromLocalFile(file), item, std::nullopt, {}, {});
        // The sound fails only after several attempts in the event loop, so all rows wait, though
        // the others are ready sooner.
        QTRY_COMPARE_WITH_TIMEOUT(host.panel().content()->objectName(), QStringLiteral("fallback"), 30000);
        QCOMPARE(host.panel().content()->findChild<NameLabel*>("name")->name(), item);
        QCOMPARE(host.panel().title(), item);
        // Nothing the window shows names the stored copy.
        const QString stem = QFileInfo(stored).completeBaseName();
        // Searches nested widgets as well, so labels inside the content count along with the
        // panel's own.
        for (const QLabel* label : host.panel().findChildren<QLabel*>()) {
            QVERIFY2(!label->text().contains(stem), qPrintable(label->text()));
            QVERIFY2(!label->toolTip().contains(stem), qPrintable(label->toolTip()));
        }
    }

    void longNamesAreCutAndTheWindowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("renderer");
        QTest::newRow("picture") << ".png"
                                 << "image";
        QTest::newRow("file of no kind") << ".bin"
                                         << "fallback";
    }
    void longNamesAreCutAndTheWindowFitsTheScreen()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, renderer);
        // The longest name a Linux file system keeps: 255 bytes.
        const QString name = QString(255 - suffix.size(), QLatin1Char('w')) + suffix;
        QCOMPARE(name.toUtf8().size(), 255);
        // The file itself has a short name; the long one is passed to show() as the item's name.
        if (suffix == ".png")
            solid(300, 200, Qt::darkCyan).save(path("long.png"));
        else
            write("long.bin", QByteArray(64, '\1'));
        IdleScheduler scheduler;
        PreviewHost host(scheduler, 1, {}, {});
        host.panel().setZoomSeconds(0);
        host.controller().show(QUrl::fromLocalFile(path("long" + suffix)), name, std::nullopt, {}, {});
        QVERIFY(QTest::qWaitForWindowExposed(&host.panel()));
        QCOMPARE(host.panel().content()->objectName(), renderer);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Tested ahead of the full geometry so that a failure prints the width.
        QVERIFY2(host.panel().width() <= available.width(),
                 qPrintable(QString::number(host.panel().width())));
        QVERIFY(available.contains(host.panel().geometry()));
        // Every label that shows the name shows it cut, inside the window.
        int shown = 0;
        for (const NameLabel* label : host.panel().findChildren<NameLabel*>()) {
            // Labels with other texts and hidden ones are passed over.
            if (label->name() != name || !label->isVisible()) continue;
            ++shown;
            QVERIFY(label->text().contains(QChar(0x2026)));
            // The shortened text must fit its label as drawn; the ellipsis alone would not prove
            // that.
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            QVERIFY(host.panel().rect().contains(
                QRect(label->mapTo(&host.panel(), QPoint(0, 0)), label->size())));
        }
        // Without this the loop would pass if no label showed the name at all.
        QVERIFY(shown >= 1);
    }

    void keysGoToTheShelf_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("toShelf");
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << true;
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << true;
        // V goes to the shelf because the host below is told that it is the compare key.
        QTest::newRow("compare key") << int(Qt::Key_V) << 0 << true;
        // The same key as above, but with Shift it selects text and stays with the view.
        QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << false;
        QTest::newRow("a letter") << int(Qt::Key_Q) << 0 << false;
    }
    void keysGoToTheShelf()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, toShelf);
        IdleScheduler scheduler;
        // 9 is V.
        PreviewHost host(scheduler, 1, [] { return 9; }, {});
        host.panel().setZoomSeconds(0);
        QList<ShelfKey> keys;
        host.controller().onKey = [&](ShelfKey k) { keys.append(k); };
        write("keys.txt", "text\n");
        host.controller().show(QUrl::fromLocalFile(path("keys.txt")), "keys.txt", std::nullopt, {}, {});
        // Typed into the text view inside the window.
        QWidget* editor = host.panel().content()->findChild<QTextEdit*>()->viewport();
        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A click is a press and a release; the shelf must hear of it once.
        QCOMPARE(keys.size(), toShelf ? 1 : 0);
    }
};

// A class with Q_OBJECT in a .cpp file needs the moc output compiled into the same unit, after the
// class. Without the include below, its meta-object would be missing at link time.
VIREKO_TEST(PreviewWindowTest)
#include "PreviewWindowTest.moc"
