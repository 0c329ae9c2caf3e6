// The shelf's colours and fonts: light on dark, white or black at an opacity, one accent. The colours that
// grow stronger with the desktop's contrast setting ask it on every read, so a change shows on the next
// frame; the rest are built once.
#pragma once

#include "core/motion/ShelfMetrics.h"

#include <QColor>
#include <QFont>

namespace vireko::ShelfStyle {

QColor accent();
QColor primaryText();
QColor secondaryText();
QColor tertiaryText();
QColor thumbnailFill();
QColor placeholderGlyph();
QColor hairline();
QColor cardOutline();
QColor rowHover();
QColor rowSelected();
QColor chipText();
QColor chipFill(bool hovering);
QColor tipBackground();
QColor tipBorder();
QColor badgeText();
QColor badgeShadow();
QColor badgeBackground();
QColor labelBackground();
QColor cardShadow();
QColor compareBackground();
QColor compareFill();
QColor compareBarFill();
QColor compareStripFill();
QColor comparePickerFill();
QColor compareChipFill();
QColor wipeShade();
QColor closeFill(bool hovering);

// White or black at an opacity.
QColor white(double opacity);
QColor black(double opacity);

// The application's font at pixel sizes; DejaVu Sans's digits are all of one width, which the counts need.
const QFont& rowFont();
const QFont& controlFont();
const QFont& smallFont();
const QFont& captionFont();
const QFont& countFont();
const QFont& titleFont();
// A font of the application's family at a size and weight (the peek pile's badge scales its size).
QFont font(double pixelSize, QFont::Weight weight);

}  // namespace vireko::ShelfStyle
