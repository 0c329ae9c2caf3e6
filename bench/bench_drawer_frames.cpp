// Frame time of the real drawer: the notch drawer over the real shelf model with 200 and 2,000 items in 12
// sessions, in the session rail and in the turn stacks, growing open frame by frame and then scrolled by the
// wheel, painted in software raster at 1× and 2×, next to a plain fill of the same area in the same run.
// Prints p50 and p99 of each frame's wall time and of the painting thread's CPU, per case.
#include "app/canvas/PaintThreads.h"
#include "bench/DrawerBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vireko;
using namespace vireko::bench;

namespace {

constexpr int sessions = 12;
constexpr double goalMs = 8;

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

struct Frames {
    std::vector<double> wall, cpu, plain;

    void print(const char* arrangement, int items, double scale, const char* phase) const
    {
        const double p99 = std::max(percentile(wall, 0.99), percentile(cpu, 0.99));
        std::printf("%-6s %4d items %g× %-9s %3zu frames: wall p50 %5.2f p99 %5.2f ms, thread CPU p50 %5.2f "
                    "p99 %5.2f ms; plain fill p50 %4.2f p99 %4.2f ms; goal p99 ≤ %g ms %s\n",
                    arrangement, items, scale, phase, wall.size(), percentile(wall, 0.5), percentile(wall, 0.99),
                    percentile(cpu, 0.5), percentile(cpu, 0.99), percentile(plain, 0.5), percentile(plain, 0.99),
                    goalMs, p99 <= goalMs ? "met" : "NOT MET");
    }
};

// One frame of the stage next to a plain fill of the same target.
void frame(DrawerStage& stage, QImage& target, Frames& out)
{
    stage.time().advance(1.0 / 60);
    QElapsedTimer t;
    const double cpu = threadSeconds();
    t.start();
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        stage.canvas().paintTree(p);
    }
    out.wall.push_back(double(t.nsecsElapsed()) / 1e6);
    out.cpu.push_back((threadSeconds() - cpu) * 1e3);
    t.restart();
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        p.fillRect(QRectF(QPointF(), QSizeF(target.size()) / target.devicePixelRatio()), Qt::black);
    }
    out.plain.push_back(double(t.nsecsElapsed()) / 1e6);
}

bool measure(DrawerHome& home, int items, LayoutChoice choice, double scale)
{
    const char* name = choice == LayoutChoice::rail ? "rail" : "stacks";
    DrawerStage stage(home, choice);
    const QSize size = stage.canvas().size();
    QImage target(int(size.width() * scale), int(size.height() * scale), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);

    // A first open that loads the pictures of what it shows, as a drawer opened before would have.
    Frames warm;
    stage.open();
    for (int i = 0; i < 90 && (i == 0 || stage.moving()); ++i) frame(stage, target, warm);
    DrawerHome::settle();
    stage.close();
    for (int i = 0; i < 90 && stage.moving(); ++i) frame(stage, target, warm);

    Frames opening;
    for (int run = 0; run < 4; ++run) {
        stage.warm();
        for (int i = 0; i < DrawerStage::dwellFrames; ++i) frame(stage, target, opening);
        stage.open();
        for (int i = 0; i < 90 && (i == 0 || stage.moving()); ++i) frame(stage, target, opening);
        stage.close();
        for (int i = 0; i < 90 && stage.moving(); ++i) frame(stage, target, opening);
    }
    opening.print(name, items, scale, "opening");

    // Scrolling: a wheel notch every fourth frame, down the content and back up, pictures loading as they
    // come into view.
    stage.open();
    for (int i = 0; i < 90 && (i == 0 || stage.moving()); ++i) frame(stage, target, warm);
    Frames scrolling;
    const QPointF at = stage.contentPoint();
    int taken = 0;
    for (int step = 0; step < 240; ++step) {
        if (step % 4 == 0) {
            const int notch = step < 120 ? -120 : 120;
            taken += stage.canvas().wheelAt(at, QPointF(), QPoint(0, notch)) ? 1 : 0;
        }
        frame(stage, target, scrolling);
        QCoreApplication::processEvents();
    }
    if (taken == 0) {
        std::fprintf(stderr, "%s: the content did not take the wheel\n", name);
        return false;
    }
    scrolling.print(name, items, scale, "scrolling");
    stage.close();
    return true;
}

bool run(int items, LayoutChoice choice, double scale)
{
    DrawerHome home(items, sessions, choice);
    if (!home.ready()) {
        std::fprintf(stderr, "could not write the store's thumbnails\n");
        return false;
    }
    const bool ok = measure(home, items, choice, scale);
    // What the views left to tell the model on the next turn reaches it while it is still there.
    DrawerHome::settle();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does.
    PaintThreads::limit();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    std::printf("notch drawer, %d sessions, software raster; frames of the painting thread\n", sessions);
    // One case alone: <items> <rail|stacks> <scale>.
    if (argc == 4)
        return run(std::atoi(argv[1]), std::strcmp(argv[2], "rail") == 0 ? LayoutChoice::rail : LayoutChoice::stacks,
                   std::atof(argv[3]))
                   ? 0
                   : 1;
    bool ok = true;
    for (int items : {200, 2000})
        for (LayoutChoice choice : {LayoutChoice::rail, LayoutChoice::stacks})
            for (double scale : {1.0, 2.0})
                ok = run(items, choice, scale) && ok;
    return ok ? 0 : 1;
}
