// Every kind of child the program starts begins with no signal blocked and none ignored, though the program
// blocks SIGTERM and SIGINT in its own threads.
#include "app/platform/DesktopWorkspace.h"
#include "app/settings/DockPositionReader.h"
#include "core/engine/ThumbnailWorkers.h"
#include "core/items/DesktopThumbnailers.h"
#include "core/model/ChildProcess.h"
#include "core/update/InstallScript.h"
#include "tests/support/TestRegistry.h"

#include <sched.h>
#include <signal.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

// Puts the test process into the signal state a child could inherit, starts a child, and looks at
// the child from outside. For the launchers, program() writes a shell script that stands in for
// the real helper and saves its signal lines to a report, which childrenStartClean() waits for and
// reads with mask(). Each data row picks one launcher and shares that ending. The batch test needs
// no script: it asks the kernel for the scheduling policy of a running sleep. init() and cleanup()
// surround every row, so each has a fresh folder and no old report.
class ChildSignalsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray oldPath_;
    sigset_t oldMask_;
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};

    QString report() const { return dir_->filePath(u"report"_s); }

    // A program that writes its own signal lines to the report and exits.
    QString program(const QString& name)
    {
        const QString path = dir_->filePath(u"bin/"_s + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        // The status read is that of grep, a child of the shell, which works because blocked and
        // ignored signals pass through both fork and exec. The report is written under another
        // name and then moved, so a test that sees it exist never reads half of it.
        file.write("#!/bin/sh\ngrep -E '^Sig(Blk|Ign):' /proc/self/status > '" + QFile::encodeName(report()) +
                   ".part'\nmv '" + QFile::encodeName(report()) + ".part' '" + QFile::encodeName(report()) +
                   "'\n");
        // Closed before anyone runs it: Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    static quint64 mask(const QByteArray& text, const QByteArray& name)
    {
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().toULongLong(nullptr, 16);
        // All ones when the line is missing, so an incomplete report fails the comparisons with
        // zero instead of passing as clean.
        return ~quint64(0);
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        oldPath_ = qgetenv("PATH");
        // Our folder comes first so that our xdg-open is found before the system's; the other two
        // let the scripts find grep and mv.
        qputenv("PATH", QFile::encodeName(dir_->filePath(u"bin"_s)) + ":/usr/bin:/bin");
        // As the program runs: both blocked here (and in threads started from here), and ignored besides.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        pthread_sigmask(SIG_BLOCK, &set, &oldMask_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        // An ignored signal stays ignored across exec, while a handler would be reset to the
        // default, so only ignoring shows whether the launcher cleans up.
        sigaction(SIGTERM, &ignore, &oldTerm_);
        sigaction(SIGINT, &ignore, &oldInt_);
    }
    void cleanup()
    {
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
        pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
        qputenv("PATH", oldPath_);
    }

    // Bulk work asked for at the start is what the child runs as.
    void batchChildrenRunAsBatchWork()
    {
        ChildProcess::Options options;
        options.program = u"/bin/sleep"_s;
        options.arguments = {u"30"_s};
        options.batch = true;
        const std::optional<pid_t> pid = ChildProcess::start(options);
        QVERIFY(pid);
        const int policy = sched_getscheduler(*pid);
        // Ended before the comparison, since a failed QCOMPARE returns at once and would leave the
        // sleep running.
        ChildProcess::kill(*pid, false);
        QCOMPARE(policy, SCHED_BATCH);
        options.batch = false;
        const std::optional<pid_t> plain = ChildProcess::start(options);
        QVERIFY(plain);
        const int plainPolicy = sched_getscheduler(*plain);
        ChildProcess::kill(*plain, false);
        QCOMPARE(plainPolicy, SCHED_OTHER);
    }

    void childrenStartClean_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("opener") << u"opener"_s;
        QTest::newRow("desktop thumbnail program") << u"thumbnail program"_s;
        QTest::newRow("thumbnail helper") << u"thumbnail helper"_s;
        QTest::newRow("install script") << u"install script"_s;
        QTest::newRow("desktop setting reader") << u"setting reader"_s;
    }
    void childrenStartClean()
    {
        QFETCH(QString, way);
        // Declared outside the branches so that they outlive the wait for the report.
        std::unique_ptr<ThumbnailWorkers> workers;
        std::unique_ptr<DockPositionReader> reader;
        QStringList told;
        if (way == u"opener"_s) {
            program(u"xdg-open"_s);
            QFile(dir_->filePath(u"page.html"_s)).open(QIODevice::WriteOnly);
            DesktopWorkspace workspace(std::nullopt, [&told](const QString& text) { told.append(text); });
            QVERIFY(workspace.open(QUrl::fromLocalFile(dir_->filePath(u"page.html"_s))));
        } else if (way == u"thumbnail program"_s) {
            const QString exec = program(u"make-thumbnail"_s);
            QDir().mkpath(dir_->filePath(u"data/thumbnailers"_s));
            QFile entry(dir_->filePath(u"data/thumbnailers/clip.thumbnailer"_s));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write("[Thumbnailer Entry]\nExec=" + QFile::encodeName(exec) +
                        " %i %o\nMimeType=video/x-matroska;\n");
            entry.close();
            QFile(dir_->filePath(u"clip.mkv"_s)).open(QIODevice::WriteOnly);
            const DesktopThumbnailers programs({dir_->filePath(u"data"_s)});
            // The script never writes the output file, so no thumbnail is the expected result;
            // only the report matters.
            QVERIFY(!programs.thumbnail(dir_->filePath(u"clip.mkv"_s), 128));
        } else if (way == u"thumbnail helper"_s) {
            workers = std::make_unique<ThumbnailWorkers>(program(u"helper"_s), 1, nullptr);
            workers->add({{u"a"_s, dir_->filePath(u"in.png"_s), dir_->filePath(u"out.jpg"_s), Date(0), 64}});
        } else if (way == u"install script"_s) {
            QVERIFY(InstallScript::start({u"/bin/sh"_s, {program(u"install.sh"_s)}}));
        } else {
            // This branch takes whatever way is not named above, so a new row needs its own
            // branch.
            reader = std::make_unique<DockPositionReader>(
                std::vector<DockPositionReader::Command>{{program(u"gsettings"_s), {}}});
            reader->refresh();
            QTRY_VERIFY_WITH_TIMEOUT(!reader->reading(), 30000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report()), 30000);
        QFile file(report());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray lines = file.readAll();
        QCOMPARE(mask(lines, "SigBlk"), quint64(0));
        // Signal n is bit n - 1: SIGTERM (15) gives 0x4000 and SIGINT (2) gives 0x2, together
        // 0x4002. Other ignored signals are left out of the comparison.
        const quint64 termAndInt = (quint64(1) << (SIGTERM - 1)) | (quint64(1) << (SIGINT - 1));
        QCOMPARE(mask(lines, "SigIgn") & termAndInt, quint64(0));
    }
};

VIREKO_TEST(ChildSignalsTest)
#include "ChildSignalsTest.moc"
