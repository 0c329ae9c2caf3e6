// Starting, limiting and reading the page thumbnail helper.
#include "core/items/PageThumbnailHelper.h"

#include "core/engine/ThumbnailWorkers.h"
#include "core/model/ChildProcess.h"
#include "core/queue/ThreadPriority.h"

#include <sys/wait.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>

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

    // In a group of its own, so that a kill reaches the engine's processes too; with a clean signal state, as
    // bulk work like the image helpers. The helper takes its data limit before it reads anything.
    ChildProcess::Options options;
    options.program = program_;
    options.arguments = {u"--data-limit=%1"_s.arg(limits->memoryBytes), input, output, QString::number(side)};
    options.ownGroup = true;
    options.batch = true;
    const std::optional<pid_t> pid = ChildProcess::start(options);
    if (!pid) return std::nullopt;
    ThreadPriority::setLowIo(*pid);
    const std::optional<int> status = ChildProcess::wait(*pid, timeout);
    if (!status) {
        ChildProcess::kill(*pid, true);
        return std::nullopt;
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    return ImageProbe::thumbnailAt(output, side, 0);
}

}  // namespace vireko
