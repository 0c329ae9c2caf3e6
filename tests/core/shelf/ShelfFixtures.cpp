#include "tests/core/shelf/ShelfFixtures.h"

#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>

namespace vireko::test {

namespace {

template <class T>
QList<T> readList(const QJsonObject& object, const char* key)
{
    QList<T> list;
    for (const QJsonValue& value : object.value(QLatin1String(key)).toArray()) {
        auto record = T::fromJson(value);
        if (!record) {
            std::fprintf(stderr, "unreadable %s record in fixture\n", key);
            std::abort();
        }
        list.append(*record);
    }
    return list;
}

}  // namespace

ShelfItem item(const QString& id, const QString& sessionID, double at)
{
    ShelfItem made;
    made.id = id;
    made.kind = ShelfItemKind::image;
    made.title = id + QStringLiteral(".png");
    made.sessionID = sessionID;
    made.sourceKinds = {Source::scratchpad};
    made.createdAt = Date(at);
    return made;
}

ShelfItem folderItem(const QString& id, const QString& root, const QString& sourcePath, double at)
{
    ShelfItem made = item(id, Session::folderID(root), at);
    made.sourceKinds = {Source::folder};
    made.sourcePath = sourcePath;
    return made;
}

Session session(const QString& id, std::optional<QString> cwd, double lastActive)
{
    return Session(id, std::nullopt, std::move(cwd), std::nullopt, Date(0), Date(lastActive));
}

Session watchedFolder(const QString& path, double lastActive)
{
    return session(Session::folderID(path), path, lastActive);
}

Snapshot readSnapshot(const QString& path)
{
    const QJsonObject object = QJsonDocument::fromJson(readFile(path)).object();
    Snapshot snapshot;
    snapshot.items = readList<ShelfItem>(object, "items");
    snapshot.sessions = readList<Session>(object, "sessions");
    snapshot.prompts = readList<Prompt>(object, "prompts");
    snapshot.hidden = readList<ShelfItem>(object, "hidden");
    return snapshot;
}

QStringList idsOf(const QList<ShelfItem>& items)
{
    QStringList ids;
    for (const ShelfItem& item : items)
        ids.append(item.id);
    return ids;
}

}  // namespace vireko::test
