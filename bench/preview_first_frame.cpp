// The preview's first frame: under a private X server with a window manager and a compositor, the time
// from the key (the shelf asking for the preview of a 1600×1000 JPEG) to the first painted frame of the
// zoom out of its tile, to the preview window's own first frame, and the blank between the zoom picture
// going and the window's first frame (positive: the screen showed neither for that long), next to a plain
// decode of the same JPEG measured in the same run.
//
//   bench_preview_first_frame [runs]
#include "app/preview/PreviewHost.h"
#include "app/shelf/QtShelfPorts.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace vireko;

namespace {

// A photograph-like picture: soft gradients under fine noise, so the JPEG is as costly to decode as a photo.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 70, 130));
    sky.setColorAt(0.6, QColor(220, 150, 100));
    sky.setColorAt(1, QColor(30, 40, 50));
    p.fillRect(image.rect(), sky);
    p.end();
    QRandomGenerator noise(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int d = int(noise.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return image;
}

// When the first frame of the zoom picture and of the preview window were painted, and when the zoom
// picture went, after `start`.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(const QWidget* panel) : panel_(panel) { qApp->installEventFilter(this); }
    void start()
    {
        clock_.start();
        zoomPainted.reset();
        panelPainted.reset();
        zoomGone.reset();
    }
    std::optional<double> zoomPainted, panelPainted, zoomGone;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !clock_.isValid()) return false;
        const bool zoom = widget->isWindow() && widget->windowTitle() == QLatin1String("Preview zoom");
        // The window's look is drawn off screen before it shows; those paints are not frames.
        const bool onScreen = zoom || (widget->window() == panel_ && panel_->isVisible());
        if (event->type() == QEvent::Paint && onScreen) {
            // Measured once the paint has been flushed to the server: the next turn of the event loop.
            std::optional<double>& slot = zoom ? zoomPainted : panelPainted;
            if (!slot) {
                slot = -1;
                QTimer::singleShot(0, this, [this, &slot] { slot = ms(); });
                if (zoom)
                    connect(widget, &QObject::destroyed, this, [this] {
                        if (!zoomGone) zoomGone = ms();
                    });
            }
        }
        if (zoom && event->type() == QEvent::Hide && !zoomGone) zoomGone = ms();
        return false;
    }

private:
    double ms() const { return double(clock_.nsecsElapsed()) / 1e6; }
    const QWidget* panel_;
    QElapsedTimer clock_;
};

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    test::XvfbServer::Options options;
    options.size = QSize(1920, 1200);
    options.windowManager = true;
    options.compositor = true;
    test::XvfbServer server(options);
    if (!server.running()) {
        std::fprintf(stderr, "bench_preview_first_frame: %s\n", qPrintable(server.error()));
        return server.missing() ? 0 : 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("3ab04c9e1f2d77d5.jpg"));
    const QString thumb = dir.filePath(QStringLiteral("thumb.png"));
    const QImage picture = photo(QSize(1600, 1000));
    picture.save(jpeg, "JPEG", 90);
    picture.scaled(264, 165, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(thumb);

    std::vector<double> decode;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QImageReader reader(jpeg);
        const QImage decoded = reader.read();
        decode.push_back(double(t.nsecsElapsed()) / 1e6);
        if (decoded.isNull()) return 1;
    }

    TimerScheduler scheduler(&app);
    PreviewHost host(scheduler, 1.0, {}, {});
    FrameWatch watch(&host.panel());
    // The tile sits where the drawer shows it, near the top of the screen.
    const Rect tile = Rect(700, 1200 - 120 - 99, 132, 99);
    std::vector<double> zoomFirst, panelFirst, gap;
    for (int i = 0; i < runs; ++i) {
        watch.start();
        host.controller().show(
            QUrl::fromLocalFile(jpeg), QStringLiteral("photo.jpg"), std::nullopt,
            [tile] { return std::optional<Rect>(tile); }, thumb);
        if (!waitFor([&] { return watch.panelPainted && *watch.panelPainted >= 0 && watch.zoomGone; })) {
            std::fprintf(stderr, "bench_preview_first_frame: the preview never showed\n");
            return 1;
        }
        // The first frame on screen is the zoom's when it painted one, else the window's.
        const double zoomed = watch.zoomPainted && *watch.zoomPainted >= 0 ? *watch.zoomPainted : 1e9;
        zoomFirst.push_back(std::min(zoomed, *watch.panelPainted));
        panelFirst.push_back(*watch.panelPainted);
        gap.push_back(*watch.panelPainted - *watch.zoomGone);
        host.controller().close();
        waitFor([&] { return !host.controller().isOpen() && !host.panel().QWidget::isVisible(); });
        // Let the close zoom finish and the shelf settle.
        QElapsedTimer settle;
        settle.start();
        waitFor([&] { return settle.elapsed() > 1200; });
    }

    std::printf(
        "preview of a 1600x1000 JPEG, %d runs: first painted frame p50 %.1f ms, max %.1f ms; "
        "window's own first frame p50 %.1f ms; blank between zoom and window max %.1f ms (<= 0: none) | "
        "reference: plain decode of the same JPEG p50 %.1f ms | goal: first frame <= 250 ms\n",
        runs, median(zoomFirst), worst(zoomFirst), median(panelFirst), worst(gap), median(decode));
    return 0;
}
