#include "core/store/HiddenRecord.h"

#include "core/model/Json.h"

using namespace Qt::StringLiterals;

namespace vireko {

std::optional<QJsonObject> HiddenRecord::toJson() const
{
    auto object = item.toJson();
    if (!object) return std::nullopt;
    json::Writer w;
    w.value("item"_L1, *object);
    w.date("hiddenAt"_L1, hiddenAt);
    if (!w.ok()) return std::nullopt;
    return w.object();
}

std::optional<HiddenRecord> HiddenRecord::fromJson(const QJsonValue& value)
{
    auto r = json::Reader::of(value);
    const Date hiddenAt = r.date("hiddenAt"_L1);
    if (!r.ok()) return std::nullopt;
    auto item = ShelfItem::fromJson(value.toObject().value("item"_L1));
    if (!item) return std::nullopt;
    return HiddenRecord{std::move(*item), hiddenAt};
}

}  // namespace vireko
