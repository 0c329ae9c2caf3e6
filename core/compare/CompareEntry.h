// One version of a compared image, and the versions of a shelf item in the order the viewer shows them.
#pragma once

#include "core/display/Geometry.h"
#include "core/model/Date.h"
#include "core/model/ShelfItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace vireko {

struct CompareEntry {
    // The version's position among the item's versions, 0 for the oldest; also its index in the viewer.
    int id = 0;
    QUrl url;
    Date date;
    std::optional<QString> prompt;
    // Pixels, once known.
    std::optional<Size> pixels;

    bool operator==(const CompareEntry&) const = default;
};

// The text of a prompt by its identifier, or nothing when it is unknown.
using PromptText = std::function<std::optional<QString>(const QString& promptID)>;

// One entry per version of the item, oldest first. A version's prompt is the first non-empty line of its prompt's
// text, trimmed, unless that line is blank; its pixels are known when both sides were recorded.
QList<CompareEntry> compareEntries(const ShelfItem& item, const PromptText& promptText = {});

}  // namespace vireko
