// Pictures of the preview window showing a picture, a PDF and a source file made in the scratch folder.
#include "app/preview/PreviewPanel.h"
#include "app/shots/ShotRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

namespace vireko {

namespace {

// `settleMs`: how long a renderer that draws on another thread is given.
QImage shoot(const QString& path, const QString& title, QSize size, int settleMs = 0)
{
    PreviewPanel panel;
    // The panel gets its file and title before it is sized and shown, so the first layout already
    // works on the real content.
    panel.load(QUrl::fromLocalFile(path), title);
    panel.resize(size);
    // Set before show(), this lets the panel go through its show and layout steps without a window
    // appearing on the desktop.
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    QElapsedTimer waited;
    waited.start();
    // Handling events here lets results queued by another thread reach the panel. The loop takes
    // the whole of `settleMs`, with no early end, and with the default 0 the body doesn't run at
    // all.
    while (waited.elapsed() < settleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QImage image = panel.grab().toImage();
    panel.hide();
    return image;
}

QImage sunset(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(40, 60, 120));
    sky.setColorAt(0.7, QColor(230, 140, 90));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 120));
    // At 960 × 600 the centre is (595.2, 408) and the radius 72, so the disc reaches down to y =
    // 480, below the horizon at 432.
    p.drawEllipse(QPointF(width * 0.62, height * 0.68), height * 0.12, height * 0.12);
    p.setBrush(QColor(30, 40, 60));
    // Painted after the sun, so the ground hides its lowest 48 pixels and the sun looks half set.
    p.drawRect(QRectF(0, height * 0.72, width, height * 0.28));
    return image;
}

}  // namespace

VIREKO_SHOT("preview-image", [](const shots::ShotContext& c) {
    const QString path = c.scratch + QStringLiteral("/sunset.png");
    // The picture has to be on disk before shoot() runs, because the panel loads it by path.
    sunset(960, 600).save(path);
    return shoot(path, QStringLiteral("sunset.png"), QSize(720, 480));
});

VIREKO_SHOT("preview-pdf", [](const shots::ShotContext& c) {
    const QString path = c.scratch + QStringLiteral("/report.pdf");
    {
        // The inner block matters: leaving it destroys the painter and then the writer, which
        // completes the PDF before shoot() opens it.
        QPdfWriter writer(path);
        // At 72 dots per inch one painter unit is one PDF point, so the coordinates and pixel
        // sizes below are points on an A5 page.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        for (int page = 1; page <= 2; ++page) {
            // Starting the painter already opened page 1, so a call on the first pass would leave
            // a blank page in front.
            if (page > 1) writer.newPage();
            font.setPixelSize(22);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(40, 40, 340, 40), QStringLiteral("Capture report — page %1").arg(page));
            font.setPixelSize(12);
            font.setBold(false);
            p.setFont(font);
            // Baselines run from 110 to 110 + 13 × 20 = 370, which keeps the list clear of the bar
            // that starts at 420.
            for (int line = 0; line < 14; ++line)
                p.drawText(QPointF(40, 110 + line * 20),
                           QStringLiteral("%1. Screenshot of the settings pane, revision %2")
                               .arg(line + 1)
                               .arg(page));
            // The bar is 220 wide on page 1 and 280 on page 2, so the pages differ at a glance.
            p.fillRect(QRectF(40, 420, 160 + 60 * page, 60), QColor(217, 119, 87));
        }
    }
    return shoot(path, QStringLiteral("report.pdf"), QSize(560, 620),
                 1500);  // pages come from a render thread
});

VIREKO_SHOT("preview-text", [](const shots::ShotContext& c) {
    const QString path = c.scratch + QStringLiteral("/main.py");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(
            "#!/usr/bin/env python3\n"
            "\"\"\"Resize every screenshot in a folder to a thumbnail.\"\"\"\n\n"
            "import pathlib\nimport sys\n\n\n"
            "def thumbnails(folder: pathlib.Path, size: int = 256) -> list[pathlib.Path]:\n"
            "    made = []\n"
            "    for png in sorted(folder.glob(\"*.png\")):\n"
            "        target = png.with_suffix(\".thumb.png\")\n"
            "        made.append(target)\n"
            "    return made\n\n\n"
            "if __name__ == \"__main__\":\n"
            "    for path in thumbnails(pathlib.Path(sys.argv[1])):\n"
            "        print(path)\n");
    // Closing flushes the buffered text; `file` itself lives on until after the picture is taken.
    file.close();
    return shoot(path, QStringLiteral("main.py"), QSize(640, 420));
});

VIREKO_SHOT("preview-fallback", [](const shots::ShotContext& c) {
    const QString path = c.scratch + QStringLiteral("/build-cache.bin");
    QFile file(path);
    // These 48 × 1024 = 49152 NUL bytes carry no image or PDF header and no readable text.
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(48 * 1024, '\0'));
    file.close();
    return shoot(path, QStringLiteral("build-cache.bin"), QSize(440, 300));
});

}  // namespace vireko
