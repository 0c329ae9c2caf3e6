// Monospaced digits drawn cell by cell.
#include "app/canvas/TabularText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vireko::TabularText {

namespace {

double digitAdvance(const QFontMetricsF& m)
{
    double widest = 0;
    for (char c = '0'; c <= '9'; ++c) widest = std::max(widest, m.horizontalAdvance(QLatin1Char(c)));
    return widest;
}

// A figure space holds a digit's cell and draws nothing.
constexpr char16_t figureSpace = 0x2007;

bool isCell(QChar c) { return c.isDigit() || c == QChar(figureSpace); }

// The runs of `text`: each digit on its own, everything between digits together.
template <typename F>
void eachRun(const QString& text, F&& run)
{
    // The loop goes one past the end, so the tail after the last digit is flushed too. "12:05"
    // gives 1, 2, ":", 0, 5; an empty text gives no run.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && !isCell(text.at(i))) continue;
        if (i > start) run(text.mid(start, i - start), false);
        if (!end) run(text.mid(i, 1), true);
        start = i + 1;
    }
}

// The font engine draws whole pixel sizes only. A fractional size is drawn at four times its size and
// scaled down, so a 4.5 px badge is 4.5 px and not 5.
struct Drawn {
    QFont font;
    double factor = 1;
};

Drawn drawnFont(const QFont& font)
{
    // A font set in points reports -1 here, and only such a font can hold a fractional size: 3.375
    // pt at 96 dpi is 4.5 px.
    if (font.pixelSize() > 0) return {font, 1};
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double px = font.pointSizeF() * (screen ? screen->logicalDotsPerInchY() : 96) / 72;
    if (std::abs(px - std::round(px)) < 1e-3) {
        QFont whole = font;
        whole.setPixelSize(std::max(1, int(std::lround(px))));
        return {whole, 1};
    }
    // 4.5 px becomes an 18 px font with factor 0.25. 4.3 px rounds to 17 px, and px / big (about
    // 0.253) makes up for that rounding.
    const int big = std::max(1, int(std::lround(px * 4)));
    QFont f = font;
    f.setPixelSize(big);
    return {f, px / big};
}

double rawWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF m(font);
    const double cell = digitAdvance(m);
    double w = 0;
    eachRun(text, [&](const QString& run, bool digit) { w += digit ? cell : m.horizontalAdvance(run); });
    return w;
}

void rawDraw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font, const QString& text)
{
    const QFontMetricsF m(font);
    const double cell = digitAdvance(m);
    const double w = rawWidth(font, text);
    double x = box.left();
    if (alignment & Qt::AlignHCenter)
        x = box.center().x() - w / 2;
    else if (alignment & Qt::AlignRight)
        x = box.right() - w;
    // drawText() takes the baseline, not the top. With ascent 12 and descent 4 in a box centred at
    // y 20, the centred baseline is 24 and the line spans 12 to 28.
    double baseline = box.top() + m.ascent();
    if (alignment & Qt::AlignVCenter)
        baseline = box.center().y() + (m.ascent() - m.descent()) / 2;
    else if (alignment & Qt::AlignBottom)
        baseline = box.bottom() - m.descent();
    painter.save();
    painter.setFont(font);
    eachRun(text, [&](const QString& run, bool digit) {
        const double advance = digit ? cell : m.horizontalAdvance(run);
        // A digit narrower than its cell is centred in it: 6 wide in a cell of 8 starts 1 further
        // right.
        const double inset = digit ? (cell - m.horizontalAdvance(run)) / 2 : 0;
        // Runs are never empty, so at(0) is valid; a figure space only moves x on.
        if (run.at(0) != QChar(figureSpace)) painter.drawText(QPointF(x + inset, baseline), run);
        x += advance;
    });
    painter.restore();
}

}  // namespace

double width(const QFont& font, const QString& text)
{
    // Measured at the size draw() paints with and scaled back, so the two agree.
    const Drawn d = drawnFont(font);
    return rawWidth(d.font, text) * d.factor;
}

void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font, const QString& text)
{
    const Drawn d = drawnFont(font);
    if (d.factor == 1) {
        rawDraw(painter, box, alignment, d.font, text);
        return;
    }
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(d.factor, d.factor);
    // The painter is scaled down, so the box grows by the inverse: 20 wide at factor 0.25 is laid
    // out as 80.
    rawDraw(painter, QRectF(QPointF(), box.size() / d.factor), alignment, d.font, text);
    painter.restore();
}

}  // namespace vireko::TabularText
