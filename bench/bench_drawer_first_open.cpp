// The first drawer open over a large shelf: the real shelf model holds 2,000 items in 12 sessions whose
// stored thumbnails exist and the program's start-up is done (the decoder started, the closed notch painted);
// then the notch drawer is opened for the first time in the rail and in the turn stacks as the hover does it
// (its content built on the warm, the dwell's frames, the growth frame by frame) until it is open and the
// pictures it shows have loaded. Prints the CPU time of the whole process (every thread: the decoders too)
// and the growth of its resident memory over that open, next to the same open with 200 items, each case in a
// fresh process, three times: the median of the three, as one open's CPU time swings by a third between
// processes on a shared machine.
#include "app/canvas/PaintThreads.h"
#include "bench/DrawerBench.h"
#include "bench/Process.h"

#include <QApplication>
#include <algorithm>
#include <vector>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vireko;
using namespace vireko::bench;

namespace {

constexpr int sessions = 12;
constexpr double goalMs = 300;
constexpr double goalMiB = 30;

// One first open in this process; prints "<cpu ms> <rss MiB>" on one line for the parent.
int measure(int items, LayoutChoice choice, double scale)
{
    DrawerHome home(items, sessions, choice);
    if (!home.ready()) return 1;
    {
        DrawerStage stage(home, choice);
        const QSize size = stage.canvas().size();
        QImage target((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(scale);
        const auto paint = [&] {
            stage.time().advance(1.0 / 60);
            target.fill(Qt::transparent);
            QPainter p(&target);
            stage.canvas().paintTree(p);
        };
        // Start-up done: the decoder is ready and the closed notch has painted.
        home.startUp();
        paint();
        QCoreApplication::processEvents();
        const double rss = statusMiB("VmRSS:");
        const double cpu = processSeconds();
        const double own = threadSeconds();
        stage.warm();
        for (int i = 0; i < DrawerStage::dwellFrames; ++i) paint();
        stage.open();
        for (int i = 0; i < 90 && (i == 0 || stage.moving()); ++i) paint();
        const double frames = threadSeconds() - own;
        DrawerHome::settle();
        paint();
        std::printf("%.1f %.1f %.1f %.1f\n", (processSeconds() - cpu) * 1e3, statusMiB("VmRSS:") - rss,
                    (threadSeconds() - own) * 1e3, frames * 1e3);
    }
    DrawerHome::settle();
    return 0;
}

struct Figure {
    double cpu = 0, mib = 0;
};

// The child's figures, run in a fresh process with its output read back through a file.
bool child(const char* self, int items, LayoutChoice choice, double scale, Figure& out)
{
    char path[] = "/tmp/vireko-first-open-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    const bool ok = runChild(self, {"--child", std::to_string(items),
                                    choice == LayoutChoice::rail ? "rail" : "stacks", std::to_string(scale), path});
    FILE* f = std::fopen(path, "r");
    const bool read = ok && f && std::fscanf(f, "%lf %lf", &out.cpu, &out.mib) == 2;
    if (f) std::fclose(f);
    std::remove(path);
    return read;
}

// The median of three opens, each in a fresh process, figure by figure.
bool median(const char* self, int items, LayoutChoice choice, double scale, Figure& out)
{
    constexpr int runs = 3;
    std::vector<double> cpu, mib;
    for (int i = 0; i < runs; ++i) {
        Figure one;
        if (!child(self, items, choice, scale, one)) return false;
        cpu.push_back(one.cpu);
        mib.push_back(one.mib);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(mib.begin(), mib.end());
    out = Figure{cpu[runs / 2], mib[runs / 2]};
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        if (!std::freopen(argv[5], "w", stdout)) return 1;
        QApplication app(argc, argv);
        // As the program does.
        PaintThreads::limit();
        return measure(std::atoi(argv[2]),
                       std::strcmp(argv[3], "rail") == 0 ? LayoutChoice::rail : LayoutChoice::stacks,
                       std::atof(argv[4]));
    }
    std::printf("first open of the notch drawer, %d sessions, software raster, median of three fresh processes\n",
                sessions);
    bool ok = true;
    for (double scale : {1.0, 2.0})
    for (LayoutChoice choice : {LayoutChoice::rail, LayoutChoice::stacks}) {
        const char* name = choice == LayoutChoice::rail ? "rail" : "stacks";
        Figure small, large;
        if (!median(argv[0], 200, choice, scale, small) || !median(argv[0], 2000, choice, scale, large)) {
            std::fprintf(stderr, "%s: a measured open failed\n", name);
            ok = false;
            continue;
        }
        const bool met = large.cpu <= goalMs && large.mib <= goalMiB;
        std::printf("%g× %-6s first open, 2000 items: CPU %.0f ms, RSS +%.1f MiB; reference 200 items: CPU %.0f ms, "
                    "RSS +%.1f MiB; goal ≤ %.0f ms, ≤ +%.0f MiB %s\n",
                    scale, name, large.cpu, large.mib, small.cpu, small.mib, goalMs, goalMiB, met ? "met" : "NOT MET");
    }
    return ok ? 0 : 1;
}
