// vireko-shots: renders every registered view into PNG files (docs/shots by default), offscreen and deterministic.
#include "app/shots/ShotRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    // Both variables must be set before QApplication is constructed, because the platform plugin
    // is chosen there. They override whatever the caller's environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    const QStringList args = QApplication::arguments();
    const QString out = args.size() > 1 ? args.at(1) : QStringLiteral("docs/shots");
    // The optional second argument is a plain substring filter: "update-alert" picks
    // "update-alert-failed" and leaves out "update-ready".
    const QString only = args.size() > 2 ? args.at(2) : QString();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "vireko-shots: cannot make %s\n", qPrintable(out));
        return 1;
    }
    // This is a copy, so sorting leaves the registry alone. Shots register during static
    // initialisation, whose order across source files isn't fixed; sorting by name makes the
    // output order stable.
    auto shots = vireko::shots::shotRegistry();
    std::sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    int failed = 0;
    int written = 0;
    for (const auto& shot : shots) {
        if (!only.isEmpty() && !shot.name.contains(only)) continue;
        // Each shot gets a folder of its own, removed at the end of the iteration, so no picture
        // sees another's stores.
        QTemporaryDir scratch;
        vireko::shots::ShotContext context;
        context.scratch = scratch.path();
        const QImage image = shot.render(context);
        const QString path = out + QLatin1Char('/') + shot.name + QStringLiteral(".png");
        // A failed picture is counted and the rest are still drawn; the exit code reports it at
        // the end.
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "vireko-shots: %s failed\n", qPrintable(shot.name));
            ++failed;
            continue;
        }
        std::printf("%s (%dx%d)\n", qPrintable(path), image.width(), image.height());
        ++written;
    }
    std::printf("%d pictures written, %d failed\n", written, failed);
    return failed == 0 ? 0 : 1;
}
