// Where a window that remembers its place reopens: the stored text of its frame, and a saved frame fitted to
// the screens there are now.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace vireko::WindowFrame {

// The outer frame's top-left corner (window decorations included) and the size of the content inside it:
// the two a window is placed and sized by, so a frame read back puts the window exactly where it was.
struct Saved {
    QPoint topLeft;
    QSize content;

    bool operator==(const Saved&) const = default;
};

// "x y width height".
QString text(const Saved& frame);
// Nothing unless four whole numbers with a positive width and height.
std::optional<Saved> parse(const QString& text);

// Where a frame of `size` saved at `topLeft` goes on the screens' usable areas (`areas`, the primary one
// first): wholly on the area it overlaps most, moved the least distance; centred on the primary area when it
// overlaps none. A frame larger than its area keeps its top-left corner in the area. Unchanged when there
// are no areas.
QPoint fitted(QPoint topLeft, QSize size, const QList<QRect>& areas);

}  // namespace vireko::WindowFrame
