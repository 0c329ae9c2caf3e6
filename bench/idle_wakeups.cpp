// Idle wake-ups: the real program under a private X server (with a window manager and a compositor), the
// drawer closed and the pointer at rest, in a table of homes that run side by side: one captured item and no
// agent home, a scratch root that does not exist, a watched folder that does not exist, and a store of
// 20,000 items. After 5 s to settle and once the thread pool's idle threads have expired, it counts the
// times every thread was woken and run (from its scheduler statistics) over 30 s, next to a bare
// QApplication event loop measured on the same server in the same run. Once more, on a server of its own, after the drawer has
// opened on hover and closed. Each thread's count is printed too, so a thread that wakes shows by name.
//
//   bench_idle_wakeups [seconds]     (the reference re-runs this program with --reference)
#include "core/model/UserDefaults.h"
#include "core/store/Store.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <signal.h>
#include <sys/stat.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Switches {
    long long total = 0;
    std::map<QString, long long> byThread;  // "tid name"
};

long long field(const QByteArray& status, const char* name)
{
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name)) return line.mid(int(qstrlen(name))).trimmed().toLongLong();
    return 0;
}

// Times each thread was put on a processor: the third figure of its schedstat, which every kernel with
// scheduler statistics keeps; where there is none, its voluntary and involuntary context switches.
long long timesRun(const QString& task)
{
    QFile schedstat(task + u"/schedstat"_s);
    if (schedstat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> figures = schedstat.readAll().trimmed().split(' ');
        if (figures.size() >= 3) return figures[2].toLongLong();
    }
    QFile status(task + u"/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = status.readAll();
    return field(text, "voluntary_ctxt_switches:") + field(text, "nonvoluntary_ctxt_switches:");
}

Switches switches(qint64 pid)
{
    Switches s;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + u'/' + tid + u"/comm"_s);
        const long long n = timesRun(tasks + u'/' + tid);
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
        s.byThread[tid + u' ' + name] = n;
        s.total += n;
    }
    return s;
}

void sleepSeconds(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

struct Home {
    QString label;
    QString program;
    QStringList arguments;
    QProcessEnvironment env;
    std::function<void()> use;  // done once settled, before the count
};

struct Running {
    const Home* home;
    std::unique_ptr<QProcess> process;
    qint64 pid = 0;
    Switches before;
};

bool hasPoolThreads(qint64 pid)
{
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + u'/' + tid + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)")) return true;
    }
    return false;
}

// Starts every home's program, lets them settle, waits for their pools' idle threads to expire (at most
// 45 s), counts over `seconds`, prints each count, stops them. The counts, -1 for one that did not start.
std::vector<long long> measure(const std::vector<Home>& homes, double seconds)
{
    std::vector<Running> running;
    for (const Home& home : homes) {
        Running r{&home, std::make_unique<QProcess>(), 0, {}};
        r.process->setProcessEnvironment(home.env);
        r.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        r.process->setStandardOutputFile(QProcess::nullDevice());
        r.process->start(home.program, home.arguments);
        if (r.process->waitForStarted()) r.pid = r.process->processId();
        else std::fprintf(stderr, "%s: %s did not start\n", qPrintable(home.label), qPrintable(home.program));
        running.push_back(std::move(r));
    }
    sleepSeconds(5);
    for (Running& r : running)
        if (r.pid && r.home->use) {
            r.home->use();
            sleepSeconds(2);
        }
    double waited = 0;
    for (Running& r : running)
        while (r.pid && hasPoolThreads(r.pid) && waited < 45) {
            sleepSeconds(0.5);
            waited += 0.5;
        }
    for (Running& r : running)
        if (r.pid) r.before = switches(r.pid);
    sleepSeconds(seconds);
    std::vector<long long> counts;
    for (Running& r : running) {
        if (!r.pid) {
            counts.push_back(-1);
            continue;
        }
        const Switches after = switches(r.pid);
        // By thread: one that started meanwhile counts in full; one that ended is listed, its last
        // switches are lost with it.
        long long count = 0;
        QStringList lines;
        for (const auto& [thread, n] : after.byThread) {
            const auto was = r.before.byThread.find(thread);
            const long long delta = n - (was == r.before.byThread.end() ? 0 : was->second);
            count += delta;
            if (delta > 0)
                lines << u"           %1  %2%3"_s.arg(delta, 6).arg(
                             thread, was == r.before.byThread.end() ? u" (new)"_s : QString());
        }
        for (const auto& [thread, n] : r.before.byThread)
            if (!after.byThread.contains(thread)) lines << u"                ended  %1"_s.arg(thread);
        std::printf("%-26s %8lld wake-ups in %.0f s = %7.2f per second (%zu threads)\n",
                    qPrintable(r.home->label), count, seconds, double(count) / seconds, after.byThread.size());
        for (const QString& line : lines)
            std::printf("%s\n", qPrintable(line));
        counts.push_back(count);
    }
    for (Running& r : running)
        if (r.pid) ::kill(pid_t(r.pid), SIGTERM);
    for (Running& r : running)
        if (r.pid && !r.process->waitForFinished(15000)) r.process->kill();
    return counts;
}

// A store of `count` items of this morning, each with its file, written as the program would leave it.
bool writeStore(const QString& root, int count)
{
    vireko::Store store(root);
    const vireko::Date now = vireko::Date::now();
    for (int i = 0; i < count; ++i) {
        const QString name = u"note-%1.txt"_s.arg(i);
        const auto file = store.copyIn(name.toUtf8() + " " + QByteArray::number(i), name, u"txt"_s);
        if (!file) return false;
        vireko::ShelfItem item;
        item.id = u"item-%1"_s.arg(i);
        item.kind = vireko::ShelfItemKind::document;
        item.title = name;
        item.sessionID = u"session-%1"_s.arg(i % 40);
        item.sourceKinds = {vireko::Source::scratchpad};
        item.createdAt = now - double(i);
        item.fileURL = *file;
        store.upsert(item);
    }
    store.flush();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--reference") == 0) {
        // The reference: a bare event loop on the same server, with nothing to do.
        QApplication app(argc, argv);
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 30;
    const QString program = QStringLiteral(VIREKO_APP_PROGRAM);
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "no program at %s\n", qPrintable(program));
        return 1;
    }

    // The table on one server, the drawer's use on another, so that the hover reaches only its program.
    vireko::test::XvfbServer server({.windowManager = true, .compositor = true});
    vireko::test::XvfbServer used({.windowManager = true, .compositor = true});
    for (auto* s : {&server, &used}) {
        if (!s->running()) {
            std::fprintf(stderr, "X server: %s\n", qPrintable(s->error()));
            return 1;
        }
        s->movePointer(100, 500);
        s->sync();
    }

    QTemporaryDir dir;
    const auto place = [&](const QString& name) {
        QDir().mkpath(dir.path() + u'/' + name);
        return std::make_unique<vireko::test::ProgramHome>(dir.path() + u'/' + name);
    };
    // One captured item, so the shelf has something to show and its glow has settled by the count.
    const auto oneItem = [](const vireko::test::ProgramHome& home) {
        vireko::test::writeFile(home.scratch() + u"/-work-app/session-1/scratchpad/chart.png"_s,
                                vireko::test::makePng(64, 64, 7));
    };
    const auto reference = place(u"reference"_s);
    const auto plain = place(u"plain"_s);
    oneItem(*plain);
    const auto noScratch = place(u"no-scratch"_s);
    const auto noFolder = place(u"no-folder"_s);
    oneItem(*noFolder);
    const QString missingFolder = dir.path() + u"/gone/watched"_s;
    QDir().mkpath(QFileInfo(noFolder->defaultsPath()).absolutePath());
    vireko::UserDefaults defaults(noFolder->defaultsPath());
    if (!defaults.set(u"watchedFolders"_s, vireko::DefaultsValue(QStringList{missingFolder}))) {
        std::fprintf(stderr, "cannot write the settings\n");
        return 1;
    }
    const auto large = place(u"large"_s);
    oneItem(*large);
    if (!writeStore(large->supportDir(), 20000)) {
        std::fprintf(stderr, "cannot write the store of 20,000 items\n");
        return 1;
    }
    const auto afterUse = place(u"after-use"_s);
    oneItem(*afterUse);

    QProcessEnvironment missingScratch = noScratch->environment(server.display(), u"xcb"_s, false);
    missingScratch.insert(u"VIREKO_SCRATCH_ROOT"_s, dir.path() + u"/gone/scratch"_s);
    const QString self = QCoreApplication::applicationFilePath();
    const std::vector<Home> table{
        {u"reference (bare Qt loop)"_s, self, {u"--reference"_s},
         reference->environment(server.display(), u"xcb"_s, false), {}},
        {u"no agent home"_s, program, {}, plain->environment(server.display(), u"xcb"_s, false), {}},
        {u"missing scratch root"_s, program, {}, missingScratch, {}},
        {u"missing watched folder"_s, program, {}, noFolder->environment(server.display(), u"xcb"_s, false),
         {}},
        {u"store of 20,000 items"_s, program, {}, large->environment(server.display(), u"xcb"_s, false), {}},
    };
    // Once more after the drawer has opened on hover and closed again: nothing it started may keep running.
    const std::vector<Home> usedTable{
        {u"after use"_s, program, {}, afterUse->environment(used.display(), u"xcb"_s, false), [&used] {
             used.movePointer(640, 3);
             used.sync();
             sleepSeconds(1.5);
             used.movePointer(100, 500);
             used.sync();
             sleepSeconds(1.5);
         }},
    };

    std::printf("Idle wake-ups, drawer closed, pointer at rest (after 5 s to settle and the pool's expiry)\n");
    std::vector<long long> counts;
    std::vector<long long> usedCounts;
    std::thread other([&] { usedCounts = measure(usedTable, seconds); });
    counts = measure(table, seconds);
    other.join();
    counts.insert(counts.end(), usedCounts.begin(), usedCounts.end());
    std::vector<const Home*> homes;
    for (const Home& home : table)
        homes.push_back(&home);
    for (const Home& home : usedTable)
        homes.push_back(&home);

    const long long bare = counts[0];
    bool met = bare >= 0;
    std::printf("\n");
    for (std::size_t i = 1; i < counts.size(); ++i) {
        const bool ok = counts[i] >= 0 && counts[i] - std::max(bare, 0ll) <= 0;
        met = met && ok;
        std::printf("idle %-24s: %lld wake-ups in %.0f s; reference bare Qt loop %lld; goal 0 above it: %s\n",
                    qPrintable(homes[i]->label), counts[i], seconds, bare, ok ? "met" : "NOT met");
    }
    return met ? 0 : 1;
}
