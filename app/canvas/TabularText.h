// Text with monospaced digits: every digit takes the advance of the font's widest digit, so counts and times
// keep their width as they change, whatever figures the desktop's font draws by default.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace vireko::TabularText {

// The advance of `text` with every digit at the widest digit's advance (a figure space, U+2007, takes a
// digit's cell and draws nothing).
double width(const QFont& font, const QString& text);
// Draws `text` on one line in `box`, placed by `alignment` (horizontal and vertical flags).
void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font, const QString& text);

}  // namespace vireko::TabularText
