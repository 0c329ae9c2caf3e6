// The stored frame of a window and its fit to today's screens.
#include "core/settings/WindowFrame.h"

#include <QStringList>
#include <algorithm>

namespace vireko::WindowFrame {

QString text(const Saved& frame)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(frame.topLeft.x())
        .arg(frame.topLeft.y())
        .arg(frame.content.width())
        .arg(frame.content.height());
}

std::optional<Saved> parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return Saved{{numbers[0], numbers[1]}, {numbers[2], numbers[3]}};
}

namespace {

qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// The start of a span of `length` moved into [low, low + room) the least distance; its start stays in the
// span's room when it is longer.
int clampedStart(int start, int length, int low, int room)
{
    if (length >= room) return low;
    return std::clamp(start, low, low + room - length);
}

}  // namespace

QPoint fitted(QPoint topLeft, QSize size, const QList<QRect>& areas)
{
    if (areas.isEmpty()) return topLeft;
    const QRect frame(topLeft, size);
    const QRect* best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect& area : areas) {
        const qint64 shared = overlap(frame, area);
        if (shared > bestOverlap) {
            bestOverlap = shared;
            best = &area;
        }
    }
    if (!best) {
        const QRect& primary = areas.first();
        const QPoint centred(primary.x() + (primary.width() - size.width()) / 2,
                             primary.y() + (primary.height() - size.height()) / 2);
        return {clampedStart(centred.x(), size.width(), primary.x(), primary.width()),
                clampedStart(centred.y(), size.height(), primary.y(), primary.height())};
    }
    return {clampedStart(topLeft.x(), size.width(), best->x(), best->width()),
            clampedStart(topLeft.y(), size.height(), best->y(), best->height())};
}

}  // namespace vireko::WindowFrame
