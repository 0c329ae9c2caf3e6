// vireko-page-thumbnailer: draws one thumbnail of an HTML page, a text file or a video and writes it as a
// PNG.
//   vireko-page-thumbnailer [--data-limit=<bytes>] <file> <output.png> <side>
// Exit status: 0 when the picture is written, 3 when the file is of a kind it does not draw, 1 otherwise. It
// never shows a window: it draws on the offscreen platform whatever display the caller has.
#include "app/preview/PageThumbnail.h"
#include "core/items/PageThumbnailHelper.h"

#include <sched.h>
#include <sys/resource.h>
#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>
#include <memory>

using namespace vireko;

// A false report of mismatched new and delete inside the web engine's library, in sanitizer builds.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

constexpr int notMine = 3;

}  // namespace

int main(int argc, char** argv)
{
    // The limits come first, before anything of the file is read. Thumbnails are bulk work: the helper takes
    // the batch class itself, since a class asked for at spawn does not always take.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const sched_param batch{};
    ::sched_setscheduler(0, SCHED_BATCH, &batch);
    const QByteArray limitFlag = "--data-limit=";
    int first = 1;
    if (argc == 5 && QByteArray(argv[1]).startsWith(limitFlag)) {
        bool valid = false;
        const qlonglong bytes = QByteArray(argv[1]).mid(limitFlag.size()).toLongLong(&valid);
        if (!valid || bytes <= 0) return 1;
        const rlimit data{rlim_t(bytes), rlim_t(bytes)};
        if (PageThumbnailHelper::limitsMemory && ::setrlimit(RLIMIT_DATA, &data) != 0) return 1;
        first = 2;
    }
    if (argc != first + 3) {
        std::fprintf(stderr,
                     "usage: vireko-page-thumbnailer [--data-limit=<bytes>] <file> <output.png> <side>\n");
        return 1;
    }
    // Read before the application takes the options it knows out of the list.
    const QString input = QFileInfo(QString::fromLocal8Bit(argv[first])).absoluteFilePath();
    const QString output = QString::fromLocal8Bit(argv[first + 1]);
    bool valid = false;
    const int side = QByteArray(argv[first + 2]).toInt(&valid);
    if (!valid || side <= 0 || side > 4096 || !QFileInfo(input).isFile()) return 1;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine draws without a GPU into a widget that the view can grab.
    qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    const QUrl url = QUrl::fromLocalFile(input);

    QImage image;
    const PreviewKind kind = previewKind(url);
    switch (kind) {
        case PreviewKind::text:
        case PreviewKind::markdown:
        case PreviewKind::code:
            image = drawTextPage(input, kind, side);
            break;
        case PreviewKind::html:
        case PreviewKind::video: {
            std::unique_ptr<QObject> snapshot;
            const auto done = [&](const QImage& made) {
                image = made;
                app.quit();
            };
            if (kind == PreviewKind::html) {
                auto* html = new HtmlSnapshot(url, side);
                QObject::connect(html, &HtmlSnapshot::finished, &app, done, Qt::QueuedConnection);
                snapshot.reset(html);
                html->start();
            } else {
                auto* video = new VideoSnapshot(url, side);
                QObject::connect(video, &VideoSnapshot::finished, &app, done, Qt::QueuedConnection);
                snapshot.reset(video);
                video->start();
            }
            app.exec();
            break;
        }
        default:
            return notMine;
    }
    if (image.isNull() || !image.save(output, "PNG")) return 1;
    return 0;
}
