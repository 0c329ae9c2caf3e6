// Time to a thumbnail through the page helper for each kind it draws (an HTML page, Markdown, CSV, a WebM and
// an MP4 clip), next to an image thumbnail decoded by libvips in the same run.
#include "core/engine/ImageProbe.h"
#include "core/items/PageThumbnailHelper.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vireko;

namespace {

// Writes one sample file per kind into a temporary folder, then times the helper on each and
// prints the result beside its goal. A JPEG made from a generated picture is timed first through
// ImageProbe and serves as the reference for every kind. Failure travels as a negative time from
// medianMs to main, which counts it and turns it into the exit status.
constexpr qint64 side = 256;
constexpr int runs = 5;

// The median of `runs` timed calls in milliseconds; negative when a call failed.
double medianMs(const std::function<bool()>& call)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!call()) return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With five runs this is times[2], the third smallest, so one slow first run does not shift
    // the result. A single failed call has already ended the measurement with -1.
    return times[times.size() / 2];
}

bool write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // The byte count is compared as well, so a short write is reported as a failure like a file
    // that does not open.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    const PageThumbnailHelper helper(QStringLiteral(VIREKO_PAGE_THUMBNAIL_HELPER));
    if (!dir.isValid() || !helper.available()) {
        std::fprintf(stderr, "no helper or no temporary folder\n");
        return 1;
    }

    ImageProbe::Image picture{1024, 768, QByteArray(1024 * 768 * 4, '\0')};
    // Red follows the column and green the row, both kept within 0 to 255. Pixel 307,712 is column
    // 512 of row 300, so it gets red 128 and green 100.
    for (qint64 i = 0; i < picture.width * picture.height; ++i) {
        picture.rgba[4 * i] = char(i % 1024 / 4);
        picture.rgba[4 * i + 1] = char(i / 1024 / 3);
        picture.rgba[4 * i + 2] = char(128);
        picture.rgba[4 * i + 3] = char(255);
    }
    const QString image = dir.filePath(QStringLiteral("picture.jpg"));
    QByteArray csv = "id,name,score\n";
    for (int i = 0; i < 200; ++i)
        csv +=
            QByteArray::number(i) + ",row " + QByteArray::number(i) + "," + QByteArray::number(i % 97) + "\n";
    // The chain stops at the first input that cannot be written, so no kind is timed on an
    // incomplete set.
    if (!ImageProbe::writeJPEG(picture, image) ||
        !write(dir.filePath(QStringLiteral("page.html")),
               "<html><body><h1>Report</h1><div style='height:300px;background:#e0401f'></div>"
               "<p>Every line of the run.</p></body></html>") ||
        !write(dir.filePath(QStringLiteral("notes.md")),
               QByteArray("# Findings\n\nThe **parser** keeps every line.\n\n- one\n- two\n").repeated(20)) ||
        !write(dir.filePath(QStringLiteral("table.csv")), csv) ||
        !QFile::copy(QStringLiteral(VIREKO_FIXTURES "/clip.webm"),
                     dir.filePath(QStringLiteral("clip.webm"))) ||
        !QFile::copy(QStringLiteral(VIREKO_FIXTURES "/clip.mp4"), dir.filePath(QStringLiteral("clip.mp4")))) {
        std::fprintf(stderr, "could not write the inputs\n");
        return 1;
    }

    const double reference = medianMs([&] { return ImageProbe::thumbnailAt(image, side, 0).has_value(); });
    struct Kind {
        const char* name;
        const char* file;
        double goalMs;
    };
    // Each is one helper process from start to picture; a page waits at most three seconds for its load.
    const Kind kinds[] = {{"html", "page.html", 4000},
                          {"markdown", "notes.md", 1000},
                          {"csv", "table.csv", 1000},
                          {"webm", "clip.webm", 3000},
                          {"mp4", "clip.mp4", 3000}};
    int failed = 0;
    for (const Kind& kind : kinds) {
        const QString path = dir.filePath(QString::fromLatin1(kind.file));
        const double ms = medianMs([&] { return helper.thumbnail(path, side).has_value(); });
        // A failed kind makes the exit status 1, but the remaining kinds are still measured.
        if (ms < 0) {
            std::printf("page thumbnail %-8s failed\n", kind.name);
            ++failed;
            continue;
        }
        // The factor is printed as 0 when the reference is not positive, which covers its failure
        // value of -1. The goal is only printed: a time above it leaves the exit status unchanged.
        std::printf(
            "page thumbnail %-8s %8.1f ms (image thumbnail in this run %.2f ms, %.0fx); goal: under %.0f "
            "ms\n",
            kind.name, ms, reference, reference > 0 ? ms / reference : 0.0, kind.goalMs);
    }
    return failed == 0 ? 0 : 1;
}
