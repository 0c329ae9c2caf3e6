// One version of an image as the compare viewer shows it.
#pragma once

#include "core/model/Date.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace vireko {

struct CompareEntry {
    struct Pixels {
        qint64 width = 0;
        qint64 height = 0;
        bool operator==(const Pixels&) const = default;
    };

    int id = 0;  // the version's position, oldest first
    QUrl url;
    Date date;
    std::optional<QString> prompt;  // a one-line label of the prompt that made the version
    std::optional<Pixels> pixels;

    bool operator==(const CompareEntry&) const = default;
};

}  // namespace vireko
