/*
 * Paints made-up charts, program windows, a terminal, a landscape and a diagram, and saves them as
 * files for fixture items. fixturePicture scales a painter to the wanted size, seeds a random
 * generator from the seed and the kind, and passes both to one drawing function that works in
 * fixed plan units. Within a function the order and number of random draws shape the result, so
 * adding a draw changes what follows it. The writing and naming functions both step through the
 * kinds by index, so names suit pictures as long as ids and items come in the same order.
 */
#include "app/shots/FixturePictures.h"

#include "core/items/Thumbnailer.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>
#include <memory>

namespace vireko::shots {

namespace {

// Drawn on an 800 × 600 plan and scaled to the size asked for.
constexpr double planW = 800;
// Both are doubles so that size.width() / planW keeps its fraction: a width of 400 gives a scale
// of 0.5.
constexpr double planH = 600;

QColor hue(int seed, int step, double s = 0.55, double v = 0.85)
{
    return QColor::fromHsvF(std::fmod(0.58 + 0.13 * seed + 0.17 * step, 1.0), s, v);
}

// The size is in plan units, since the painter is already scaled, and its fraction is cut off. A
// pixel size is used so that text keeps its proportion to the shapes whatever the resolution of
// the image.
QFont font(double pixels, bool bold = false, bool mono = false)
{
    QFont f(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(pixels));
    f.setBold(bold);
    return f;
}

// Draws lines + 1 grid lines from the bottom up and labels them in steps of 25, so the scale ends
// at 100 when `lines` is 4. For the plots used here, 420 high with their bottom at 520, the lines
// fall at 520, 415, 310, 205 and 100.
void axes(QPainter& p, const QRectF& plot, int lines)
{
    p.setPen(QPen(QColor(0, 0, 0, 28), 1));
    for (int i = 0; i <= lines; ++i) {
        const double y = plot.bottom() - plot.height() * i / lines;
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(QColor(110, 110, 120));
        p.setFont(font(15));
        p.drawText(QRectF(plot.left() - 60, y - 10, 50, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(i * 25));
        // The label changed the pen, so the faint one is restored for the next grid line.
        p.setPen(QPen(QColor(0, 0, 0, 28), 1));
    }
    // Drawn last, so the dark base line covers the faint grid line at zero.
    p.setPen(QPen(QColor(60, 60, 70), 2));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
}

// The text box ends at y = 72, which keeps it clear of the plots starting at 100.
void title(QPainter& p, const QString& text, const QColor& colour = QColor(30, 32, 40))
{
    p.setPen(colour);
    p.setFont(font(30, true));
    p.drawText(QRectF(60, 28, 700, 44), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void barChart(QPainter& p, int seed, QRandomGenerator& r)
{
    p.fillRect(QRectF(0, 0, planW, planH), QColor(250, 250, 252));
    const QString titles[] = {QStringLiteral("p99 latency by size"), QStringLiteral("Builds per day"),
                              QStringLiteral("Memory by arrangement")};
    // The remainder serves as an array index here and in the other pictures, so seeds must not be
    // negative. Seed 4 picks entry 1.
    title(p, titles[seed % 3]);
    const QRectF plot(110, 100, 640, 420);
    axes(p, plot, 4);
    const int bars = 6;
    const double slot = plot.width() / bars;
    for (int i = 0; i < bars; ++i) {
        // Between 0.25 and 0.95 of the plot's height, so a bar neither vanishes nor touches the
        // top line.
        const double value = 0.25 + 0.7 * r.generateDouble();
        // The bar takes 0.64 of its slot after a margin of 0.18, which leaves 0.18 on the right as
        // well and centres it. Its top is worked out from the bottom because y grows downwards.
        const QRectF bar(plot.left() + i * slot + slot * 0.18, plot.bottom() - plot.height() * value,
                         slot * 0.64, plot.height() * value);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, hue(seed, i % 2, 0.6, 0.95));
        fill.setColorAt(1, hue(seed, i % 2, 0.7, 0.75));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(bar, 6, 6);
        p.setPen(QColor(90, 90, 100));
        p.setFont(font(15));
        // The labels double from bar to bar, 1k, 2k, 4k up to 32k, and get 10 units more room on
        // both sides than the bar has.
        p.drawText(QRectF(bar.left() - 10, plot.bottom() + 8, bar.width() + 20, 24), Qt::AlignCenter,
                   QStringLiteral("%1k").arg(1 << i));
    }
}

void lineChart(QPainter& p, int seed, QRandomGenerator& r)
{
    p.fillRect(QRectF(0, 0, planW, planH), QColor(252, 251, 247));
    title(p, seed % 2 ? QStringLiteral("Frame time, p50 and p99") : QStringLiteral("Requests per second"));
    const QRectF plot(110, 100, 640, 420);
    axes(p, plot, 4);
    for (int line = 0; line < 2; ++line) {
        QPainterPath path;
        // The first line starts between 0.3 and 0.4 and the second between 0.6 and 0.7, so they
        // begin well apart.
        double value = 0.3 + 0.3 * line + 0.1 * r.generateDouble();
        for (int i = 0; i <= 24; ++i) {
            // A random walk: a step lies between -0.054 and +0.066, so the line tends to rise
            // slightly. The clamp keeps it inside the plot however the draws add up.
            value = std::clamp(value + (r.generateDouble() - 0.45) * 0.12, 0.05, 0.95);
            const QPointF at(plot.left() + plot.width() * i / 24, plot.bottom() - plot.height() * value);
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        if (line == 0) {
            // A copy, because the two corners that close the area must not become part of the
            // stroked line. The path ends at the right edge, so the right corner has to come first
            // or the outline would cross itself.
            QPainterPath area = path;
            area.lineTo(plot.bottomRight());
            area.lineTo(plot.bottomLeft());
            QColor under = hue(seed, 0);
            under.setAlphaF(0.18);
            p.fillPath(area, under);
        }
        // Three steps move the hue by 0.51, so the second line gets nearly the opposite colour of
        // the first.
        p.setPen(QPen(hue(seed, line * 3, 0.75, 0.8), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // drawPath also fills with the current brush; without this setting a brush would fill the
        // open line as an area.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

void scatter(QPainter& p, int seed, QRandomGenerator& r)
{
    p.fillRect(QRectF(0, 0, planW, planH), QColor(247, 249, 252));
    title(p, QStringLiteral("Decode time against pixels"));
    const QRectF plot(110, 100, 640, 420);
    axes(p, plot, 4);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const double x = r.generateDouble();
        // The dots scatter by up to 0.125 around 0.1 + 0.75 * x, and the clamp holds their centres
        // inside the plot.
        const double y = std::clamp(0.1 + 0.75 * x + (r.generateDouble() - 0.5) * 0.25, 0.02, 0.98);
        QColor dot = hue(seed, i % 3, 0.65, 0.85);
        dot.setAlphaF(0.75);
        p.setBrush(dot);
        p.drawEllipse(QPointF(plot.left() + plot.width() * x, plot.bottom() - plot.height() * y), 7, 7);
    }
    p.setPen(QPen(QColor(40, 40, 50, 160), 3, Qt::DashLine));
    // The same rule as for the dots at both ends: x = 0 gives 0.1 and x = 1 gives 0.85. Change the
    // two together, or the dashed line no longer follows the cloud.
    p.drawLine(QPointF(plot.left(), plot.bottom() - plot.height() * 0.1),
               QPointF(plot.right(), plot.bottom() - plot.height() * 0.85));
}

// A made-up program's window: a title bar, a sidebar of entries, a header and a grid of cards.
void appScreen(QPainter& p, int seed, QRandomGenerator& r, bool dark)
{
    // `dark` picks colours and nothing else; the layout and the number of random draws are the
    // same in both forms.
    const QColor ground = dark ? QColor(30, 31, 36) : QColor(244, 245, 248);
    const QColor panel = dark ? QColor(40, 42, 48) : QColor(255, 255, 255);
    const QColor ink = dark ? QColor(225, 228, 235) : QColor(35, 38, 46);
    const QColor faint = dark ? QColor(110, 114, 125) : QColor(170, 174, 184);
    p.fillRect(QRectF(0, 0, planW, planH), ground);
    p.fillRect(QRectF(0, 0, planW, 44), dark ? QColor(22, 23, 27) : QColor(228, 230, 235));
    const QColor lights[] = {QColor(237, 106, 94), QColor(245, 191, 79), QColor(98, 197, 84)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(24 + i * 22, 22), 7, 7);
    }
    // Sidebar.
    p.fillRect(QRectF(0, 44, 190, planH - 44), dark ? QColor(35, 36, 42) : QColor(235, 237, 242));
    p.setFont(font(16));
    const QString entries[] = {QStringLiteral("Inbox"), QStringLiteral("Projects"), QStringLiteral("Reports"),
                               QStringLiteral("Team"), QStringLiteral("Settings")};
    for (int i = 0; i < 5; ++i) {
        const QRectF row(12, 64 + i * 44, 166, 34);
        // The marked entry goes by seed % 5 and the heading below by seed % 4, so a pair of the
        // two comes back after 20 seeds. Both branches set the pen, because the row before may
        // have left the other colour.
        if (i == seed % 5) {
            p.setBrush(hue(seed, 0, 0.6, dark ? 0.7 : 0.9));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(row, 8, 8);
            p.setPen(Qt::white);
        } else {
            p.setPen(ink);
        }
        p.drawText(row.adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, entries[i]);
    }
    // Header with a search field and a button.
    p.setPen(ink);
    p.setFont(font(28, true));
    const QString headings[] = {QStringLiteral("Welcome back"), QStringLiteral("Dashboard"),
                                QStringLiteral("Sign in"), QStringLiteral("Overview")};
    p.drawText(QRectF(220, 64, 360, 40), Qt::AlignLeft | Qt::AlignVCenter, headings[seed % 4]);
    p.setBrush(hue(seed, 0, 0.65, 0.85));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(640, 66, 130, 38), 10, 10);
    p.setPen(Qt::white);
    p.setFont(font(16, true));
    p.drawText(QRectF(640, 66, 130, 38), Qt::AlignCenter, QStringLiteral("New"));
    // Cards with a picture strip and lines of text.
    for (int i = 0; i < 6; ++i) {
        // Three columns and two rows: card 4 is in column 1 of row 1, at x = 410 and y = 360. The
        // last card ends at 770 by 570, inside the plan.
        const QRectF card(220 + (i % 3) * 190, 130 + (i / 3) * 230, 170, 210);
        p.setPen(QPen(dark ? QColor(55, 57, 64) : QColor(222, 224, 230), 1));
        p.setBrush(panel);
        p.drawRoundedRect(card, 12, 12);
        QLinearGradient strip(card.topLeft(), card.topRight());
        strip.setColorAt(0, hue(seed, i, 0.45, dark ? 0.6 : 0.95));
        strip.setColorAt(1, hue(seed, i + 1, 0.55, dark ? 0.5 : 0.85));
        QPainterPath top;
        top.addRoundedRect(QRectF(card.left(), card.top(), card.width(), 100), 12, 12);
        top.addRect(QRectF(card.left(), card.top() + 50, card.width(), 50));
        p.setPen(Qt::NoPen);
        p.fillPath(top.simplified(), strip);
        p.setBrush(ink);
        // The heading bar is 100 to 140 wide and the lines below are 102 to 142, so they stay
        // within the 142 units between the card's side margins.
        p.drawRoundedRect(QRectF(card.left() + 14, card.top() + 118, 100 + 40 * r.generateDouble(), 12), 6,
                          6);
        p.setBrush(faint);
        for (int line = 0; line < 3; ++line)
            p.drawRoundedRect(QRectF(card.left() + 14, card.top() + 144 + line * 18,
                                     card.width() - 28 - 40 * r.generateDouble(), 8),
                              4, 4);
    }
}

void terminal(QPainter& p, int seed, QRandomGenerator& r)
{
    p.fillRect(QRectF(0, 0, planW, planH), QColor(24, 26, 33));
    p.fillRect(QRectF(0, 0, planW, 40), QColor(44, 47, 56));
    p.setPen(QColor(170, 175, 190));
    p.setFont(font(16));
    p.drawText(QRectF(0, 0, planW, 40), Qt::AlignCenter, QStringLiteral("dev@atlas: ~/atlas"));
    struct Line {
        QString text;
        QColor colour;
    };
    const QColor plain(205, 210, 220), green(120, 210, 130), dim(120, 126, 140), yellow(230, 200, 110);
    // Just two of the times vary. seed % 10 adds one digit, so seed 4 reads 1.4 sec, while
    // bounded(90) + 10 gives 10 to 99 and so two digits whatever is drawn.
    const std::vector<Line> lines = {
        {QStringLiteral("$ cmake --build build -j 6"), plain},
        {QStringLiteral("[ 12%] Building CXX object core/store/Index.cpp.o"), dim},
        {QStringLiteral("[ 48%] Building CXX object app/drawer/ShelfView.cpp.o"), dim},
        {QStringLiteral("[100%] Linking CXX executable app/atlas"), dim},
        {QStringLiteral("$ ctest --output-on-failure"), plain},
        {QStringLiteral("1/4 Test #1: core/model ........   Passed  0.41 sec"), green},
        {QStringLiteral("2/4 Test #2: core/store ........   Passed  1.%1 sec").arg(seed % 10), green},
        {QStringLiteral("3/4 Test #3: app/drawer ........   Passed  3.07 sec"), green},
        {QStringLiteral("4/4 Test #4: app/preview .......   Passed  2.%1 sec").arg(int(r.bounded(90)) + 10),
         green},
        {QStringLiteral("100% tests passed, 0 tests failed out of 4"), yellow},
        {QStringLiteral("$ "), plain},
    };
    p.setFont(font(17, false, true));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        p.setPen(lines[i].colour);
        p.drawText(QPointF(24, 78 + double(i) * 32), lines[i].text);
    }
    // The cursor sits beside the last line, whose baseline is worked out as in the loop: 78 + 10 *
    // 32 = 398 for these 11 lines. It moves along when lines are added, but its x fits a last line
    // that is just the prompt.
    p.fillRect(QRectF(48, 78 + double(lines.size() - 1) * 32 - 16, 11, 20), plain);
}

// A landscape at dusk or by day: sky, sun, two ranges of hills and a lake that mirrors them.
void photo(QPainter& p, int seed, QRandomGenerator& r)
{
    // Even seeds give dusk and odd ones day. The flag picks colours; the shapes come from the
    // generator.
    const bool dusk = seed % 2 == 0;
    // The gradient ends at the horizon, 0.62 of the height or y = 372. The fill goes on below it,
    // where the lake covers it later.
    QLinearGradient sky(0, 0, 0, planH * 0.62);
    sky.setColorAt(0, dusk ? QColor(38, 52, 110) : QColor(70, 140, 215));
    sky.setColorAt(1, dusk ? QColor(240, 150, 95) : QColor(200, 230, 250));
    p.fillRect(QRectF(0, 0, planW, planH), sky);
    QRadialGradient sun(QPointF(planW * (0.3 + 0.4 * r.generateDouble()), planH * 0.42), 70);
    sun.setColorAt(0, dusk ? QColor(255, 225, 150) : QColor(255, 255, 235));
    sun.setColorAt(0.6, dusk ? QColor(255, 190, 110, 220) : QColor(255, 250, 210, 200));
    // Fully transparent at radius 70, the radius of the ellipse too, so the sun fades into the sky
    // without a visible rim.
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(sun.center(), 70, 70);
    // The far range comes first so that the near one overlaps it. Its crest lies between y = 188
    // and 248 and the near one's between 270 and 330, both above the horizon at 372. The sun's
    // centre is at 252, so the hills can hide its lower part.
    for (int range = 0; range < 2; ++range) {
        QPainterPath hills;
        hills.moveTo(0, planH * 0.62);
        const double base = planH * (0.48 + 0.07 * range);
        for (int i = 0; i <= 8; ++i) {
            const double x = planW * i / 8;
            hills.lineTo(x, base - 60 * r.generateDouble() - (range ? 0 : 40));
        }
        hills.lineTo(planW, planH * 0.62);
        hills.closeSubpath();
        const QColor colour = range ? (dusk ? QColor(52, 40, 70) : QColor(60, 110, 80))
                                    : (dusk ? QColor(90, 70, 110) : QColor(110, 150, 130));
        p.fillPath(hills, colour);
    }
    QLinearGradient lake(0, planH * 0.62, 0, planH);
    lake.setColorAt(0, dusk ? QColor(200, 120, 90) : QColor(120, 170, 210));
    lake.setColorAt(1, dusk ? QColor(30, 30, 60) : QColor(30, 70, 110));
    p.fillRect(QRectF(0, planH * 0.62, planW, planH * 0.38), lake);
    p.setPen(QPen(QColor(255, 255, 255, 70), 2));
    // The streaks run from y = 390 to 572, 14 apart. One that starts near the right edge is cut
    // off by the image.
    for (int i = 0; i < 14; ++i) {
        const double y = planH * 0.65 + i * 14;
        const double x = planW * r.generateDouble();
        p.drawLine(QPointF(x, y), QPointF(x + 40 + 60 * r.generateDouble(), y));
    }
}

// Boxes joined by arrows: how a made-up service passes its work along.
void diagram(QPainter& p, int seed, QRandomGenerator&)
{
    p.fillRect(QRectF(0, 0, planW, planH), QColor(255, 255, 255));
    p.setPen(QPen(QColor(0, 0, 0, 12), 1));
    for (int x = 0; x < planW; x += 25)
        p.drawLine(QPointF(x, 0), QPointF(x, planH));
    for (int y = 0; y < planH; y += 25)
        p.drawLine(QPointF(0, y), QPointF(planW, y));
    title(p, QStringLiteral("Request flow"));
    const QString names[] = {QStringLiteral("Browser"), QStringLiteral("Gateway"), QStringLiteral("Auth"),
                             QStringLiteral("Queue"),   QStringLiteral("Worker"),  QStringLiteral("Storage")};
    const QPointF at[] = {{150, 190}, {400, 190}, {650, 190}, {400, 360}, {650, 360}, {400, 510}};
    // Pairs of indexes into `names` and `at`, from source to target. The two ends must lie at
    // different points, since the direction is divided by their distance.
    const std::pair<int, int> arrows[] = {{0, 1}, {1, 2}, {1, 3}, {3, 4}, {4, 5}, {3, 5}};
    for (const auto& [a, b] : arrows) {
        const QPointF from = at[a], to = at[b];
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        const QPointF unit = d / length;
        // Both ends stay back from the box centres. From Gateway to Queue, y = 190 to 360, the
        // line runs from 252 to 294 and the tip of its head reaches 304, short of the box edge at
        // 324.
        const QPointF start = from + unit * 62, end = to - unit * 66;
        p.setPen(QPen(QColor(90, 95, 110), 3));
        p.drawLine(start, end);
        // The direction turned by a right angle. It spreads the base of the head to both sides, so
        // the same three points work for an arrow in whichever direction.
        const QPointF side(-unit.y(), unit.x());
        QPolygonF head;
        head << end + unit * 10 << end - unit * 8 + side * 8 << end - unit * 8 - side * 8;
        p.setBrush(QColor(90, 95, 110));
        p.setPen(Qt::NoPen);
        p.drawPolygon(head);
    }
    // Painted after the arrows, so a box lies on top where a line reaches into it.
    for (int i = 0; i < 6; ++i) {
        const QRectF box(at[i].x() - 95, at[i].y() - 36, 190, 72);
        p.setPen(QPen(hue(seed, i, 0.6, 0.7), 3));
        p.setBrush(hue(seed, i, 0.18, 1.0));
        p.drawRoundedRect(box, 14, 14);
        p.setPen(QColor(35, 38, 46));
        p.setFont(font(20, true));
        p.drawText(box, Qt::AlignCenter, names[i]);
    }
}

}  // namespace

QImage fixturePicture(FixturePicture kind, int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before drawing.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Width and height scale separately, so a size that is not 4:3 stretches the picture instead
    // of cropping it.
    p.scale(size.width() / planW, size.height() / planH);
    // The kind takes part in the seed, so two kinds with the same seed draw different numbers:
    // seed 1 gives 7920 for the first kind and 112649 for the second.
    QRandomGenerator r(quint32(seed * 7919 + int(kind) * 104729 + 1));
    switch (kind) {
        case FixturePicture::barChart:
            barChart(p, seed, r);
            break;
        case FixturePicture::lineChart:
            lineChart(p, seed, r);
            break;
        case FixturePicture::appScreen:
            appScreen(p, seed, r, false);
            break;
        case FixturePicture::terminal:
            terminal(p, seed, r);
            break;
        case FixturePicture::photo:
            photo(p, seed, r);
            break;
        case FixturePicture::diagram:
            diagram(p, seed, r);
            break;
        case FixturePicture::darkScreen:
            appScreen(p, seed, r, true);
            break;
        case FixturePicture::scatter:
            scatter(p, seed, r);
            break;
    }
    return image;
}

std::function<QString(const QString&)> writeFixturePictures(const QString& folder, const QStringList& ids)
{
    QDir().mkpath(folder);
    // Shared with the returned function, which keeps the map alive after this call; copies of that
    // function read the same map.
    auto written = std::make_shared<QHash<QString, QString>>();
    // The kinds take turns along the list, so neighbouring tiles differ.
    for (int i = 0; i < ids.size(); ++i) {
        const QString path = QDir(folder).filePath(ids[i] + QStringLiteral(".png"));
        // Index 9 gives kind 1 with seed 9 / 8 + 9 = 10. Adding the round makes the seeds of one
        // kind step by 9 instead of 8, so they switch between odd and even and the choices made by
        // seed % 2 change from round to round.
        const QImage picture =
            fixturePicture(FixturePicture(i % fixturePictureKinds), i / fixturePictureKinds + i);
        // A picture that could not be saved is left out, and the lookup then answers an empty
        // string. This also covers a folder that could not be made.
        if (picture.save(path)) written->insert(ids[i], path);
    }
    return [written](const QString& id) { return written->value(id); };
}

QString fixturePictureName(int index)
{
    // The order must follow FixturePicture. These are display names: the files themselves are
    // written as PNG under their ids, whatever ending stands here.
    static const char* const names[fixturePictureKinds] = {
        "latency-by-size.png", "frame-times.png",  "sign-in-screen.png", "test-run.png",
        "lake-at-dusk.jpg",    "request-flow.png", "dashboard-dark.png", "decode-time.png"};
    const int round = index / fixturePictureKinds;
    const QString name = QString::fromLatin1(names[index % fixturePictureKinds]);
    if (round == 0) return name;
    // From the second round on, the number goes before the ending: index 9 is round 1 and gives
    // "frame-times-2.png".
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return name.left(dot) + QStringLiteral("-%1").arg(round + 1) + name.mid(dot);
}

void nameAfterPictures(QList<SessionGroup>& groups)
{
    // Counts on across turns and groups without starting again, so an item's index is its place in
    // the whole shelf.
    int index = 0;
    for (SessionGroup& group : groups)
        for (Turn& turn : group.turns)
            for (ShelfItem& item : turn.items)
                item.title = fixturePictureName(index++);
}

void letThumbnailsArrive(const std::function<void()>& tick)
{
    // The order matters: the loader's work has to be finished before the event loop can deliver
    // the results, and the tiles need their pictures before `tick` plays the frames.
    Thumbnailer::shared().waitForDone();
    // The loader hands each picture to its tile through the event loop.
    QCoreApplication::processEvents();
    // A second pass handles what the first one may have added to the queue.
    QCoreApplication::processEvents();
    tick();
}

}  // namespace vireko::shots
