// Idle wake-ups: the real program under a private X server (with a window manager and a compositor) in a
// temporary home with one captured item, the drawer closed and the pointer at rest. After 5 s to settle, it
// counts the context switches (voluntary and involuntary, of every thread) over 30 s, next to a bare
// QApplication event loop measured on the same server in the same run, and again after the drawer has
// opened on hover and closed. Each thread's count is printed too,
// so a thread that wakes shows by name.
//
//   bench_idle_wakeups [seconds]     (the reference re-runs this program with --reference)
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
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <map>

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

Switches switches(qint64 pid)
{
    Switches s;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + u'/' + tid + u"/status"_s);
        QFile comm(tasks + u'/' + tid + u"/comm"_s);
        if (!status.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = status.readAll();
        const long long n = field(text, "voluntary_ctxt_switches:") + field(text, "nonvoluntary_ctxt_switches:");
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

// Runs the program, waits, counts over `seconds`, prints the counts, stops it.
long long measure(const char* label, const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& env, double seconds, const std::function<void()>& use = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "%s: %s did not start\n", label, qPrintable(program));
        return -1;
    }
    const qint64 pid = process.processId();
    sleepSeconds(5);
    if (use) {
        use();
        sleepSeconds(5);
    }
    const Switches before = switches(pid);
    sleepSeconds(seconds);
    const Switches after = switches(pid);
    // By thread: one that started meanwhile counts in full; one that ended is listed, its last
    // switches are lost with it.
    long long count = 0;
    QStringList lines;
    for (const auto& [thread, n] : after.byThread) {
        const auto was = before.byThread.find(thread);
        const long long delta = n - (was == before.byThread.end() ? 0 : was->second);
        count += delta;
        if (delta > 0)
            lines << u"           %1  %2%3"_s.arg(delta, 6).arg(thread,
                                                      was == before.byThread.end() ? u" (new)"_s : QString());
    }
    for (const auto& [thread, n] : before.byThread)
        if (!after.byThread.contains(thread)) lines << u"                ended  %1"_s.arg(thread);
    std::printf("%-10s %8lld wake-ups in %.0f s = %7.2f per second (%zu threads)\n", label, count, seconds,
                double(count) / seconds, after.byThread.size());
    for (const QString& line : lines) std::printf("%s\n", qPrintable(line));
    ::kill(pid_t(pid), SIGTERM);
    if (!process.waitForFinished(15000)) process.kill();
    return count;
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

    vireko::test::XvfbServer server({.windowManager = true, .compositor = true});
    if (!server.running()) {
        std::fprintf(stderr, "X server: %s\n", qPrintable(server.error()));
        return 1;
    }
    server.movePointer(100, 500);
    server.sync();

    QTemporaryDir dir;
    const vireko::test::ProgramHome place(dir.path());
    // One captured item, so the shelf has something to show and its glow has settled by the count.
    vireko::test::writeFile(place.scratch() + u"/-work-app/session-1/scratchpad/chart.png"_s,
                            vireko::test::makePng(64, 64, 7));
    const QProcessEnvironment env = place.environment(server.display(), u"xcb"_s, false);

    std::printf("Idle wake-ups, drawer closed, pointer at rest (after 5 s to settle)\n");
    const long long reference =
        measure("reference", QCoreApplication::applicationFilePath(), {u"--reference"_s}, env, seconds);
    const long long vireko = measure("vireko", program, {}, env, seconds);
    // Once more after the drawer has opened on hover and closed again: nothing it started may keep running.
    const long long used = measure("after use", program, {}, env, seconds, [&server] {
        server.movePointer(640, 3);
        server.sync();
        sleepSeconds(1.5);
        server.movePointer(100, 500);
        server.sync();
        sleepSeconds(1.5);
    });
    if (reference < 0 || vireko < 0 || used < 0) return 1;
    std::printf("vireko - reference: %.2f per second; after use: %.2f per second\n",
                double(vireko - reference) / seconds, double(used - reference) / seconds);
    return 0;
}
