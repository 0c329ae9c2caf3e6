// The JSON forms of "index.json" and "offsets.json".
#include "core/model/Json.h"
#include "core/store/Store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <limits>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// A text-to-date object; nothing when any value is not a number.
std::optional<QMap<QString, Date>> dateMap(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    QMap<QString, Date> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isDouble()) return std::nullopt;
        map.insert(it.key(), Date(it->toDouble()));
    }
    return map;
}

// An array of texts; nothing when it is no array or an element is not a text.
std::optional<QStringList> textList(const QJsonValue& value)
{
    if (!value.isArray()) return std::nullopt;
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString()) return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

std::optional<QJsonObject> dateObject(const std::optional<QMap<QString, Date>>& map)
{
    QJsonObject object;
    if (!map) return object;
    for (auto it = map->begin(); it != map->end(); ++it) {
        if (!it->isFinite()) return std::nullopt;
        object.insert(it.key(), it->seconds);
    }
    return object;
}

enum class BadElement { failsTheList, isSkipped };

// A list of records; nothing when the value is not an array or, unless skipped, an element does not decode.
template <typename T>
std::optional<QList<T>> recordList(const QJsonValue& value, BadElement bad)
{
    if (!value.isArray()) return std::nullopt;
    QList<T> list;
    for (const QJsonValue& element : value.toArray()) {
        auto lossy = Store::Lossy<T>::decode(element);
        if (lossy.value)
            list.append(std::move(*lossy.value));
        else if (bad == BadElement::failsTheList)
            return std::nullopt;
    }
    return list;
}

}  // namespace

std::optional<Store::Index> Store::Index::fromJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();

    Index index;
    if (const auto value = json::present(object, "version"_L1)) {
        const auto version = json::wholeNumber(*value);
        if (!version) return std::nullopt;
        index.version = *version;
    }
    if (const auto value = json::present(object, "lastRunAt"_L1)) {
        if (!value->isDouble()) return std::nullopt;
        index.lastRunAt = Date(value->toDouble());
    }

    auto items = recordList<ShelfItem>(object.value("items"_L1), BadElement::isSkipped);
    auto sessions = recordList<Session>(object.value("sessions"_L1), BadElement::failsTheList);
    auto prompts = recordList<Prompt>(object.value("prompts"_L1), BadElement::failsTheList);
    if (!items || !sessions || !prompts) return std::nullopt;
    index.items = std::move(*items);
    index.sessions = std::move(*sessions);
    index.prompts = std::move(*prompts);

    if (const auto value = json::present(object, "hidden"_L1)) {
        auto hidden = textList(*value);
        if (!hidden) return std::nullopt;
        index.hidden = std::move(*hidden);
    }
    // Only a hint of work left over: a damaged list is dropped rather than costing the index.
    if (const auto value = json::present(object, "retry"_L1)) index.retry = textList(*value);
    if (const auto value = json::present(object, "hiddenItems"_L1)) {
        auto records = recordList<HiddenRecord>(*value, BadElement::isSkipped);
        if (!records) return std::nullopt;
        index.hiddenItems = std::move(*records);
    }
    for (auto [key, field] :
         {std::pair{"deleted"_L1, &index.deleted}, std::pair{"deletedPaths"_L1, &index.deletedPaths},
          std::pair{"titleChecks"_L1, &index.titleChecks}}) {
        if (const auto value = json::present(object, key)) {
            auto map = dateMap(*value);
            if (!map) return std::nullopt;
            *field = std::move(*map);
        }
    }
    return index;
}

namespace {

// The compact JSON of one value, written as a whole document would write it.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonValue& value)
{
    const QByteArray wrapped = compact(QJsonArray{value});
    return wrapped.mid(1, wrapped.size() - 2);
}

// Writes `"key":` and, between the object's members, the comma.
void member(QByteArray& out, const char* key)
{
    if (out.size() > 1) out.append(',');
    out.append('"').append(key).append("\":");
}

// Appends a list of records as a compact array, one record at a time; false when one has no JSON form.
template <typename T>
bool appendRecords(QByteArray& out, const QList<T>& records)
{
    out.append('[');
    bool first = true;
    for (const T& record : records) {
        const auto object = record.toJson();
        if (!object) return false;
        if (!first) out.append(',');
        first = false;
        out.append(compact(*object));
    }
    out.append(']');
    return true;
}

}  // namespace

std::optional<QByteArray> Store::encodeIndex(const Index& index)
{
    // Byte for byte what the whole index as one JSON document writes (keys in ascending order, compact),
    // but record by record: a tree of every item besides the text made from it was the largest part of the
    // engine's memory while a big store saved.
    auto deleted = dateObject(index.deleted);
    auto deletedPaths = dateObject(index.deletedPaths);
    auto titleChecks = dateObject(index.titleChecks);
    if (!deleted || !deletedPaths || !titleChecks) return std::nullopt;
    if (index.lastRunAt && !index.lastRunAt->isFinite()) return std::nullopt;

    QByteArray out;
    out.append('{');
    member(out, "deleted");
    out.append(compact(*deleted));
    member(out, "deletedPaths");
    out.append(compact(*deletedPaths));
    member(out, "hidden");
    out.append(compact(QJsonArray::fromStringList(index.hidden.value_or(QStringList{}))));
    member(out, "hiddenItems");
    if (!appendRecords(out, index.hiddenItems.value_or(QList<HiddenRecord>{}))) return std::nullopt;
    member(out, "items");
    if (!appendRecords(out, index.items)) return std::nullopt;
    if (index.lastRunAt) {
        member(out, "lastRunAt");
        out.append(compact(QJsonValue(index.lastRunAt->seconds)));
    }
    member(out, "prompts");
    if (!appendRecords(out, index.prompts)) return std::nullopt;
    if (index.retry && !index.retry->isEmpty()) {
        member(out, "retry");
        out.append(compact(QJsonArray::fromStringList(*index.retry)));
    }
    member(out, "sessions");
    if (!appendRecords(out, index.sessions)) return std::nullopt;
    member(out, "titleChecks");
    out.append(compact(*titleChecks));
    member(out, "version");
    out.append(compact(QJsonValue(index.version)));
    out.append('}');
    return out;
}

std::optional<QByteArray> Store::encodeOffsets(const QMap<QString, quint64>& offsets)
{
    QJsonObject object;
    for (auto it = offsets.begin(); it != offsets.end(); ++it) {
        if (*it > static_cast<quint64>(std::numeric_limits<qint64>::max())) return std::nullopt;
        object.insert(it.key(), QJsonValue(static_cast<qint64>(*it)));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QMap<QString, quint64>> Store::decodeOffsets(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    QMap<QString, quint64> offsets;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto offset = json::wholeNumber(*it);
        if (!offset || *offset < 0) return std::nullopt;
        offsets.insert(it.key(), static_cast<quint64>(*offset));
    }
    return offsets;
}

}  // namespace vireko
