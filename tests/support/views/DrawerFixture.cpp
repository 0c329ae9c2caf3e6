/*
 * Builds display layouts and shelf inputs from constant screen rectangles, and paints pictures
 * that depend only on their seed and size. `open` starts from what `closed` fills in, and
 * `writeThumbnails` saves what `thumbnail` paints, so a change to either base carries over.
 */
#include "tests/support/views/DrawerFixture.h"

#include "core/motion/Motion.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace vireko::DrawerFixture {

namespace {
// The y axis points up from the bottom edge: the visible area keeps y 0 and loses its 37 points at
// the top, which leaves 945.
const Rect laptop(0, 0, 1512, 982);
const Rect laptopVisible(0, 0, 1512, 982 - 37);
const Rect external(0, 0, 1920, 1080);
const Rect externalVisible(0, 0, 1920, 1080 - 25);
}  // namespace

DisplayLayout notch()
{
    // The notch runs from x 656 to 856, centred on 756 (half of 1512), and from y 950 up to the
    // top edge at 982.
    return DisplayLayout(DisplayStyle::notch(), laptop, laptopVisible, Rect(756 - 100, 982 - 32, 200, 32));
}

DisplayLayout hoverNotch()
{
    return DisplayLayout(DisplayStyle::hoverNotch(), external, externalVisible);
}

DisplayLayout pill(PillSide side)
{
    return DisplayLayout(DisplayStyle::pill(side), external, externalVisible);
}

ShelfViewInput closed(const DisplayLayout& layout, int unread, ArrivalSignal signal)
{
    ShelfViewInput in;
    in.layout = layout;
    in.signal = signal;
    in.signalUnread = unread;
    // The badge takes width only for the count signal with something unread; a glow with 3 unread
    // items still gets 0.
    in.countBadgeWidth = signal == ArrivalSignal::count && unread > 0 ? Motion::countBadgeWidth(unread) : 0;
    return in;
}

ShelfViewInput open(const DisplayLayout& layout)
{
    ShelfViewInput in = closed(layout);
    in.openScreen = display;
    in.drawerBuilt = true;
    return in;
}

QImage thumbnail(int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 47 and 360 share no factor, so seeds 0 to 359 all get different hues: seed 1 gives 47, seed
    // 8 gives 376 % 360 = 16.
    const int hue = (seed * 47) % 360;
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(hue, 120, 230));
    g.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 160, 120));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    // Both diameters come from the width, which keeps this a circle in a picture of any
    // proportions.
    p.drawEllipse(QRectF(size.width() * 0.55, size.height() * 0.15, size.width() * 0.3, size.width() * 0.3));
    p.setBrush(QColor(0, 0, 0, 60));
    QPainterPath hill;
    hill.moveTo(0, size.height());
    hill.cubicTo(size.width() * 0.3, size.height() * (0.4 + 0.05 * (seed % 4)), size.width() * 0.6,
                 size.height() * 0.9, size.width(), size.height() * 0.6);
    hill.lineTo(size.width(), size.height());
    p.drawPath(hill);
    return image;
}

std::vector<QString> writeThumbnails(const QString& folder, int count)
{
    QDir().mkpath(folder);
    std::vector<QString> paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("thumb-%1.png").arg(i));
        thumbnail(i).save(path);
        paths.push_back(path);
    }
    return paths;
}

}  // namespace vireko::DrawerFixture
