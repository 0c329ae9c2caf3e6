// The compare viewer's colours and fonts: white or black at an opacity unless stated, sizes in pixels.
#pragma once

#include "core/motion/Motion.h"

#include <QColor>
#include <QFont>

namespace vireko::CompareStyle {

inline QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
inline QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

inline QColor background()
{
    return QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1);
}
inline QColor outline()
{
    return white(Motion::increaseContrast() ? 0.35 : 0.18);
}
inline QColor barFill()
{
    return white(0.04);
}
inline QColor hairline()
{
    return white(Motion::increaseContrast() ? 0.35 : 0.08);
}
inline QColor pickerFill()
{
    return white(0.08);
}
inline QColor chipFill()
{
    return white(0.16);
}
inline QColor stripFill()
{
    return white(0.14);
}
inline QColor primaryText()
{
    return white(0.92);
}
inline QColor secondaryText()
{
    return white(0.70);
}
inline QColor tertiaryText()
{
    return white(Motion::increaseContrast() ? 0.60 : 0.55);
}
inline QColor badgeText()
{
    return white(0.85);
}
inline QColor labelBackground()
{
    return black(0.70);
}
inline QColor wipeShade()
{
    return black(0.85);
}
inline QColor closeFill(bool hovering)
{
    return white(hovering ? 0.18 : 0.10);
}

inline QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}
inline QFont titleFont()
{
    return font(13, QFont::DemiBold);
}
inline QFont captionFont()
{
    return font(11, QFont::Medium);
}
inline QFont smallFont()
{
    return font(11, QFont::Normal);
}
// The application font's digits are of equal width, so counts and times do not shift as they change.
inline QFont countFont()
{
    return font(11, QFont::DemiBold);
}

}  // namespace vireko::CompareStyle
