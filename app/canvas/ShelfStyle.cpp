/*
 * Gives the colours and fonts that drawing code asks for by role. Many colours are white or black
 * at partial opacity, so what shows depends on what lies beneath. Those that go through contrast()
 * follow the increased contrast setting at each call, while the named fonts are built once, on
 * first use, and then shared by reference.
 */
#include "app/canvas/ShelfStyle.h"

#include "core/motion/Motion.h"

#include <QGuiApplication>
#include <QScreen>

namespace vireko::ShelfStyle {

// The opacity must lie within 0 to 1: fromRgbF() answers an alpha outside that range with an
// invalid colour.
QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

namespace {
// The setting is read on every call, so ask again at each paint: a colour kept by the caller
// misses a later change. For hairline() the opacity goes from 0.08 to 0.35.
QColor contrast(double normal, double increased)
{
    return white(Motion::increaseContrast() ? increased : normal);
}
}  // namespace

QColor accent()
{
    static const QColor c(217, 119, 87);
    return c;
}
QColor primaryText() { return white(0.92); }
QColor secondaryText() { return white(0.7); }
QColor tertiaryText() { return contrast(0.55, 0.6); }
QColor thumbnailFill() { return white(0.06); }
QColor placeholderGlyph() { return white(0.5); }
QColor hairline() { return contrast(0.08, 0.35); }
QColor cardOutline() { return white(0.22); }
QColor rowHover() { return white(0.06); }
QColor rowSelected() { return white(0.11); }
QColor chipText() { return white(0.9); }
QColor chipFill(bool hovering) { return white(hovering ? 0.26 : 0.18); }
QColor tipBackground()
{
    static const QColor c(28, 28, 31);
    return c;
}
QColor tipBorder() { return contrast(0.14, 0.35); }
QColor badgeText() { return white(0.85); }
QColor badgeShadow() { return black(0.7); }
QColor badgeBackground() { return black(0.55); }
QColor labelBackground() { return black(0.7); }
QColor cardShadow() { return black(0.6); }
QColor compareBackground()
{
    static const QColor c = QColor::fromRgbF(0.13f, 0.13f, 0.13f);
    return c;
}
QColor compareFill() { return contrast(0.18, 0.35); }
QColor compareBarFill() { return white(0.04); }
QColor compareStripFill() { return white(0.14); }
QColor comparePickerFill() { return white(0.08); }
QColor compareChipFill() { return white(0.16); }
QColor wipeShade() { return black(0.85); }
QColor closeFill(bool hovering) { return white(hovering ? 0.18 : 0.1); }

QFont font(double pixelSize, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    // Sizes within a millionth of a whole number count as whole, so rounding noise from a computed
    // size does not send it down the point size branch. The floor of 1 is there because Qt refuses
    // a pixel size of 0 or less.
    if (std::abs(pixelSize - std::round(pixelSize)) < 1e-6) {
        f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    } else {
        // Qt takes whole pixel sizes only; a point size carries the fraction (4.5 px stays 4.5 px).
        const QScreen* screen = QGuiApplication::primaryScreen();
        // A point is 1/72 inch, so at 96 dpi 4.5 px becomes 3.375 pt; 96 is also assumed when
        // there is no screen.
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96;
        // The point size carries the fraction; text drawn through TabularText keeps it (the font engine
        // itself snaps to whole pixels).
        f.setPointSizeF(std::max(pixelSize, 0.5) * 72 / dpi);
    }
    f.setWeight(weight);
    return f;
}

const QFont& rowFont()
{
    // Takes the application font as it is at the first call; a font set on the application later
    // does not reach it. The whole size keeps the screen's dpi out of the kept value.
    static const QFont f = font(12, QFont::Medium);
    return f;
}
const QFont& controlFont()
{
    static const QFont f = font(12, QFont::Medium);
    return f;
}
const QFont& smallFont()
{
    static const QFont f = font(11, QFont::Normal);
    return f;
}
const QFont& captionFont()
{
    static const QFont f = font(11, QFont::Medium);
    return f;
}
const QFont& countFont()
{
    static const QFont f = font(11, QFont::DemiBold);
    return f;
}
const QFont& titleFont()
{
    static const QFont f = font(13, QFont::DemiBold);
    return f;
}

}  // namespace vireko::ShelfStyle
