// Arrow-key moves of the selected item through the shelf's sections laid out in rows of a fixed width.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vireko {

struct ShelfSelection {
    enum class Direction { left, right, up, down };

    // The id to select after pressing `direction` on `selected`. Each section starts a new row of
    // `columns` ids; fewer than 1 column puts each section on one unbounded row. Left and right step
    // through all ids across sections; up and down keep the column. Nothing only when no section holds an id.
    static std::optional<QString> move(const std::optional<QString>& selected, Direction direction,
                                       const QList<QStringList>& sections, int columns);
};

}  // namespace vireko
