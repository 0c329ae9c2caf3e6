#include "core/shelf/ShelfSelection.h"

#include <algorithm>

namespace vireko {

std::optional<QString> ShelfSelection::move(const std::optional<QString>& selected, Direction direction,
                                            const QList<QStringList>& sections, int columns)
{
    QList<const QStringList*> rows;
    for (const QStringList& section : sections)
        if (!section.isEmpty()) rows.append(&section);
    if (rows.isEmpty()) return std::nullopt;

    qsizetype s = -1;
    qsizetype i = -1;
    if (selected) {
        for (qsizetype n = 0; n < rows.size() && s < 0; ++n) {
            i = rows[n]->indexOf(*selected);
            if (i >= 0) s = n;
        }
    }
    if (s < 0) return rows.first()->first();

    const QStringList& section = *rows[s];
    switch (direction) {
        case Direction::left:
        case Direction::right: {
            // The first occurrence across all sections, which is the one in section s at position i.
            if (direction == Direction::left) {
                if (i > 0) return section.at(i - 1);
                return s > 0 ? rows[s - 1]->last() : section.at(i);
            }
            if (i + 1 < section.size()) return section.at(i + 1);
            return s + 1 < rows.size() ? rows[s + 1]->first() : section.at(i);
        }
        case Direction::up: {
            if (columns < 1) return section.at(i);
            const qsizetype c = i % columns;
            if (i >= columns) return section.at(i - columns);
            if (s == 0) return section.at(i);
            const QStringList& previous = *rows[s - 1];
            const qsizetype m = previous.size() - 1;
            return previous.at(std::min((m / columns) * columns + c, m));
        }
        case Direction::down: {
            if (columns < 1) return section.at(i);
            const qsizetype c = i % columns;
            const qsizetype next = (i / columns + 1) * columns;
            if (next < section.size()) return section.at(std::min(next + c, section.size() - 1));
            if (s + 1 < rows.size()) {
                const QStringList& following = *rows[s + 1];
                return following.at(std::min(c, following.size() - 1));
            }
            return section.at(i);
        }
    }
    return section.at(i);
}

}  // namespace vireko
