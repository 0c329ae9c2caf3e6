// Starting, limiting and reading the page thumbnail helper.
#include "core/items/PageThumbnailHelper.h"

#include "core/engine/ThumbnailWorkers.h"
#include "core/queue/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <csignal>

using namespace Qt::StringLiterals;

namespace vireko {

PageThumbnailHelper::PageThumbnailHelper(QString program, double timeScale)
    : program_(std::move(program)), timeScale_(timeScale > 0 ? timeScale : 1.0)
{
}

QString PageThumbnailHelper::defaultProgram()
{
    return ThumbnailWorkers::findHelper(QLatin1StringView(helperName));
}

std::optional<PageThumbnailHelper::Limits> PageThumbnailHelper::limitsFor(PreviewKind kind)
{
    constexpr qint64 megabyte = 1024 * 1024;
    switch (kind) {
        case PreviewKind::text:
        case PreviewKind::markdown:
        case PreviewKind::code:
            return Limits{10'000, 512 * megabyte};
        case PreviewKind::html:
            // The engine's start takes seconds on a busy machine; the page itself gets three once loading.
            return Limits{20'000, 2048 * megabyte};
        case PreviewKind::video:
            return Limits{15'000, 1024 * megabyte};
        default:
            return std::nullopt;
    }
}

bool PageThumbnailHelper::draws(const QString& path)
{
    return limitsFor(previewKind(QUrl::fromLocalFile(path))).has_value();
}

std::optional<ImageProbe::Image> PageThumbnailHelper::thumbnail(const QString& path, qint64 side) const
{
    if (program_.isEmpty() || side <= 0) return std::nullopt;
    const QFileInfo file(path);
    // A missing file or a folder costs no process.
    if (!file.isFile()) return std::nullopt;
    const QString input = file.absoluteFilePath();
    const std::optional<Limits> limits = limitsFor(previewKind(QUrl::fromLocalFile(input)));
    if (!limits) return std::nullopt;
    const QTemporaryDir dir;
    if (!dir.isValid()) return std::nullopt;
    const QString output = dir.filePath(u"thumbnail.png"_s);
    const auto timeout = int(std::lround(limits->timeoutMs * timeScale_));

    QProcess process;
    process.setProgram(program_);
    process.setArguments({input, output, QString::number(side)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(limits->memoryBytes);
    process.setChildProcessModifier([memory] {
        // Between fork and exec: only calls that are safe there. The helper leads its own group, so that a
        // kill reaches the engine's processes too, and starts with no signal blocked or ignored.
        ::setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
            ::signal(number, SIG_DFL);
        if (limitsMemory) {
            const rlimit data{memory, memory};
            ::setrlimit(RLIMIT_DATA, &data);
        }
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        // Thumbnails are bulk work, as for the image helpers: a busy machine slows it without starving it.
        const sched_param param{};
        ::sched_setscheduler(0, SCHED_BATCH, &param);
    });
    process.start();
    if (!process.waitForStarted(timeout)) return std::nullopt;
    const qint64 group = process.processId();
    if (group > 0) ThreadPriority::setLowIo(pid_t(group));
    if (!process.waitForFinished(timeout)) {
        // The leader is not reaped yet, so its group id still names only its own processes.
        if (group > 0) ::kill(-pid_t(group), SIGKILL);
        process.kill();
        process.waitForFinished(-1);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return ImageProbe::thumbnailAt(output, side, 0);
}

}  // namespace vireko
