#include "core/model/ShelfItem.h"

#include "core/model/Json.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace vireko {

std::optional<QJsonObject> ItemVersion::toJson() const
{
    json::Writer w;
    w.url("fileURL"_L1, fileURL);
    w.date("createdAt"_L1, createdAt);
    w.optionalText("promptID"_L1, promptID);
    w.optionalWhole("width"_L1, width);
    w.optionalWhole("height"_L1, height);
    if (!w.ok()) return std::nullopt;
    return w.object();
}

std::optional<ItemVersion> ItemVersion::fromJson(const QJsonValue& value)
{
    auto r = json::Reader::of(value);
    ItemVersion v;
    v.fileURL = r.url("fileURL"_L1);
    v.createdAt = r.date("createdAt"_L1);
    v.promptID = r.optionalText("promptID"_L1);
    v.width = r.optionalWhole("width"_L1);
    v.height = r.optionalWhole("height"_L1);
    if (!r.ok()) return std::nullopt;
    return v;
}

std::optional<ItemVersion> ShelfItem::current() const
{
    if (!fileURL) return std::nullopt;
    return ItemVersion{*fileURL, createdAt, promptID, width, height};
}

QList<ItemVersion> ShelfItem::allVersions() const
{
    QList<ItemVersion> all = versions.value_or(QList<ItemVersion>{});
    if (auto now = current()) all.append(*now);
    return all;
}

qsizetype ShelfItem::versionCount() const
{
    return (versions ? versions->size() : 0) + 1;
}

std::optional<QJsonObject> ShelfItem::toJson() const
{
    json::Writer w;
    w.text("id"_L1, id);
    w.text("kind"_L1, rawValue(kind));
    w.optionalUrl("fileURL"_L1, fileURL);
    w.optionalUrl("remoteURL"_L1, remoteURL);
    w.optionalText("sourcePath"_L1, sourcePath);
    w.text("title"_L1, title);
    w.text("sessionID"_L1, sessionID);
    w.optionalText("promptID"_L1, promptID);
    QJsonArray sources;
    for (Source s : sourceKinds)
        sources.append(rawValue(s));
    w.value("sourceKinds"_L1, sources);
    w.date("createdAt"_L1, createdAt);
    w.optionalDate("seenAt"_L1, seenAt);
    w.optionalWhole("width"_L1, width);
    w.optionalWhole("height"_L1, height);
    w.optionalText("captureID"_L1, captureID);
    if (versions) {
        QJsonArray list;
        for (const auto& v : *versions) {
            auto object = v.toJson();
            if (!object) return std::nullopt;
            list.append(*object);
        }
        w.value("versions"_L1, list);
    }
    if (!w.ok()) return std::nullopt;
    return w.object();
}

std::optional<ShelfItem> ShelfItem::fromJson(const QJsonValue& value)
{
    auto r = json::Reader::of(value);
    ShelfItem item;
    item.id = r.text("id"_L1);
    const auto kind = shelfItemKindFromRaw(r.text("kind"_L1));
    if (!kind) r.fail();
    item.kind = kind.value_or(ShelfItemKind::file);
    item.fileURL = r.optionalUrl("fileURL"_L1);
    item.remoteURL = r.optionalUrl("remoteURL"_L1);
    item.sourcePath = r.optionalText("sourcePath"_L1);
    item.title = r.text("title"_L1);
    item.sessionID = r.text("sessionID"_L1);
    item.promptID = r.optionalText("promptID"_L1);
    for (const QJsonValue& raw : r.array("sourceKinds"_L1)) {
        const auto source = raw.isString() ? sourceFromRaw(raw.toString()) : std::nullopt;
        if (!source) {
            r.fail();
            break;
        }
        item.sourceKinds.insert(*source);
    }
    item.createdAt = r.date("createdAt"_L1);
    item.seenAt = r.optionalDate("seenAt"_L1);
    item.width = r.optionalWhole("width"_L1);
    item.height = r.optionalWhole("height"_L1);
    item.captureID = r.optionalText("captureID"_L1);
    if (const auto list = r.optionalArray("versions"_L1)) {
        QList<ItemVersion> versions;
        versions.reserve(list->size());
        for (const QJsonValue& raw : *list) {
            auto version = ItemVersion::fromJson(raw);
            if (!version) {
                r.fail();
                break;
            }
            versions.append(std::move(*version));
        }
        item.versions = std::move(versions);
    }
    if (!r.ok()) return std::nullopt;
    return item;
}

namespace {

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

}  // namespace

size_t qHash(const ItemVersion& v, size_t seed)
{
    seed = qHashMulti(seed, v.fileURL, v.createdAt.seconds);
    seed = hashOptional(v.promptID, seed);
    seed = hashOptional(v.width, seed);
    return hashOptional(v.height, seed);
}

size_t qHash(const ShelfItem& item, size_t seed)
{
    seed = qHashMulti(seed, item.id, rawValue(item.kind), item.title, item.sessionID, item.createdAt.seconds);
    seed = hashOptional(item.fileURL, seed);
    seed = hashOptional(item.remoteURL, seed);
    seed = hashOptional(item.sourcePath, seed);
    seed = hashOptional(item.promptID, seed);
    for (Source s : item.sourceKinds)
        seed = qHashMulti(seed, static_cast<int>(s));
    seed = item.seenAt ? qHashMulti(seed, item.seenAt->seconds) : qHashMulti(seed, false);
    seed = hashOptional(item.width, seed);
    seed = hashOptional(item.height, seed);
    seed = hashOptional(item.captureID, seed);
    if (item.versions)
        for (const auto& v : *item.versions)
            seed = qHashMulti(seed, qHash(v));
    return seed;
}

}  // namespace vireko
