// An item the user hid, kept with the time it was hidden.
#pragma once

#include "core/model/Date.h"
#include "core/model/ShelfItem.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace vireko {

struct HiddenRecord {
    ShelfItem item;
    Date hiddenAt;

    bool operator==(const HiddenRecord&) const = default;

    // Nothing when the item or the date cannot be stored.
    std::optional<QJsonObject> toJson() const;
    // Both keys are required.
    static std::optional<HiddenRecord> fromJson(const QJsonValue& value);
};

}  // namespace vireko
