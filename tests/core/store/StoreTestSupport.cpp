#include "tests/core/store/StoreTestSupport.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <compare>
#include <vector>

using namespace Qt::StringLiterals;

namespace vireko::test {

ShelfItem makeItem(const QString& id, Date createdAt, const std::optional<QString>& sourcePath,
                   const QString& sessionID)
{
    ShelfItem item;
    item.id = id;
    item.kind = ShelfItemKind::image;
    item.sourcePath = sourcePath;
    item.title = id + u".png"_s;
    item.sessionID = sessionID;
    item.sourceKinds = {Source::scratchpad};
    item.createdAt = createdAt;
    return item;
}

ShelfItem withCopy(Store& store, ShelfItem item, const QString& name)
{
    item.fileURL = *store.copyIn(name.toUtf8(), name, u"png"_s);
    return item;
}

ItemVersion copiedVersion(Store& store, const QString& name, Date createdAt)
{
    return ItemVersion{*store.copyIn(name.toUtf8(), name, u"png"_s), createdAt, std::nullopt, std::nullopt,
                       std::nullopt};
}

void writeThumb(const Store& store, const QString& id)
{
    writeFile(store.thumbURL(id).toLocalFile(), "jpeg");
}

bool exists(const QUrl& url)
{
    return QFileInfo::exists(url.toLocalFile());
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

QStringList backups(const QString& root)
{
    return QDir(root).entryList({u"index.unreadable-*"_s}, QDir::Files, QDir::Name);
}

QString derivedTablesMismatch(const Store& store)
{
    QHash<QString, Store::IdSet> byContent, byPath, hiddenByPath;
    QHash<QString, qint64> refs;
    for (const ShelfItem& item : store.items()) {
        byContent[Store::baseID(item.id)].insert(item.id);
        if (item.sourcePath) byPath[*item.sourcePath].insert(item.id);
        for (const QUrl& url : Store::fileURLs(item))
            ++refs[StoreInspector::fileKey(url)];
    }
    for (const HiddenRecord& record : store.hiddenItems()) {
        if (record.item.sourcePath) hiddenByPath[*record.item.sourcePath].insert(record.item.id);
        for (const QUrl& url : Store::fileURLs(record.item))
            ++refs[StoreInspector::fileKey(url)];
    }
    if (byContent != StoreInspector::idsByContent(store)) return u"idsByContent"_s;
    if (byPath != StoreInspector::idsByPath(store)) return u"idsByPath"_s;
    if (hiddenByPath != StoreInspector::hiddenIDsByPath(store)) return u"hiddenIDsByPath"_s;
    if (refs != StoreInspector::copyRefs(store)) return u"copyRefs"_s;
    QList<ShelfItem> byAge = store.items().values();
    std::sort(byAge.begin(), byAge.end(), [](const ShelfItem& a, const ShelfItem& b) {
        const auto order = std::strong_order(a.createdAt.seconds, b.createdAt.seconds);
        return order != 0 ? order > 0 : a.id < b.id;
    });
    QStringList ids;
    for (const ShelfItem& item : byAge)
        ids.append(item.id);
    if (ids != StoreInspector::idsByAge(store)) return u"byAge"_s;
    return {};
}

QString compactSortedFault(const QByteArray& json)
{
    struct Frame {
        bool object;
        bool expectKey;
        std::optional<QString> last;
    };
    std::vector<Frame> stack;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            qsizetype end = i + 1;
            while (end < json.size() && json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                const QByteArray wrapped = '[' + json.mid(i, end - i + 1) + ']';
                const QString key = QJsonDocument::fromJson(wrapped).array().at(0).toString();
                Frame& frame = stack.back();
                if (frame.last && !(*frame.last < key))
                    return u"key \"%1\" after \"%2\""_s.arg(key, *frame.last);
                frame.last = key;
                frame.expectKey = false;
            }
            i = end;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') return u"blank at offset %1"_s.arg(i);
        if (c == '{')
            stack.push_back({true, true, std::nullopt});
        else if (c == '[')
            stack.push_back({false, false, std::nullopt});
        else if ((c == '}' || c == ']') && !stack.empty())
            stack.pop_back();
        else if (c == ',' && !stack.empty() && stack.back().object)
            stack.back().expectKey = true;
    }
    return stack.empty() ? QString() : u"unbalanced"_s;
}

}  // namespace vireko::test
