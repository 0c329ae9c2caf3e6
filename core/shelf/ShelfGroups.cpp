#include "core/shelf/ShelfGroups.h"

#include "core/engine/FileSystem.h"
#include "core/model/Env.h"
#include "core/shelf/FolderLabels.h"
#include "core/shelf/ShelfText.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

const QString Turn::earlierPrefix = u"earlier:"_s;

Turn::Turn(QString id_, std::optional<Prompt> prompt_, QList<ShelfItem> items_)
    : id(std::move(id_)), prompt(std::move(prompt_)), items(std::move(items_))
{
}

QString Turn::idFor(const ShelfItem& item)
{
    if (item.promptID) return *item.promptID;
    QString plain = earlierPrefix + item.sessionID;
    if (!Session::isFolderID(item.sessionID) || !item.sourcePath) return plain;
    const QString root = item.sessionID.mid(QStringLiteral("folder:").size()) + u'/';
    const QString parent = fs::parentPath(*item.sourcePath);
    if (!shelf::startsWithCharacters(parent, root)) return plain;
    return plain + subfolderSeparator + parent.mid(root.size());
}

bool Turn::isEarlier() const
{
    return id.startsWith(earlierPrefix);
}

bool Turn::isFolderFiles() const
{
    if (!isEarlier()) return false;
    const QStringView rest = QStringView(id).mid(earlierPrefix.size());
    const qsizetype separator = rest.indexOf(subfolderSeparator);
    return Session::isFolderID(rest.left(separator < 0 ? rest.size() : separator).toString());
}

std::optional<QString> Turn::subfolder() const
{
    if (!isFolderFiles()) return std::nullopt;
    const qsizetype separator = id.indexOf(subfolderSeparator);
    if (separator < 0) return std::nullopt;
    return id.mid(separator + 1);
}

QString Turn::caption() const
{
    if (prompt && !prompt->text.isEmpty()) return prompt->text;
    if (isFolderFiles()) return subfolder().value_or(QStringLiteral("Files"));
    if (isEarlier()) return QStringLiteral("Earlier");
    return QStringLiteral("Prompt");
}

QString rowTitle(const Session& session)
{
    return session.name().value_or(session.folder());
}

QString rowDetailLine(const Session::RowDetail& detail)
{
    if (!detail.context) return detail.time;
    return *detail.context + QStringLiteral(" · ") + detail.time;
}

SessionGroup::SessionGroup(Session session_, QList<Turn> turns_, Date newest_)
    : session(std::move(session_)), turns(std::move(turns_)), newest(newest_)
{
}

QList<ShelfItem> SessionGroup::items() const
{
    QList<ShelfItem> all;
    for (const Turn& turn : turns)
        all.append(turn.items);
    return all;
}

namespace {

bool newerItem(const ShelfItem& a, const ShelfItem& b)
{
    if (a.createdAt != b.createdAt) return a.createdAt > b.createdAt;
    return shelf::codePointLess(a.id, b.id);
}

Date turnTime(const Turn& turn)
{
    return turn.prompt ? turn.prompt->at : turn.items.first().createdAt;
}

bool turnBefore(const Turn& a, const Turn& b)
{
    if (a.isEarlier() != b.isEarlier()) return !a.isEarlier();
    const Date ta = turnTime(a);
    const Date tb = turnTime(b);
    if (ta != tb) return ta > tb;
    return shelf::codePointLess(a.id, b.id);
}

bool sectionBefore(const SessionGroup& a, const SessionGroup& b)
{
    if (a.newest != b.newest) return a.newest > b.newest;
    return shelf::codePointLess(a.session.id, b.session.id);
}

QList<Turn> turnsOf(const QList<ShelfItem>& items, const QHash<QString, Prompt>& prompts)
{
    QList<Turn> turns;
    QHash<QString, qsizetype> turnOfID;
    for (const ShelfItem& item : items) {
        const QString id = Turn::idFor(item);
        qsizetype index = turnOfID.value(id, turns.size());
        if (index == turns.size()) {
            turnOfID.insert(id, index);
            const auto prompt = prompts.constFind(id);
            turns.append(Turn(id, prompt == prompts.constEnd() ? std::nullopt : std::optional(*prompt), {}));
        }
        turns[index].items.append(item);
    }
    std::stable_sort(turns.begin(), turns.end(), turnBefore);
    return turns;
}

}  // namespace

QList<SessionGroup> ShelfGroups::build(const Snapshot& snapshot)
{
    if (snapshot.items.isEmpty()) return {};
    const QHash<QString, Session> sessions = FolderLabels::indexed(snapshot.sessions);
    QHash<QString, Prompt> prompts;
    for (const Prompt& prompt : snapshot.prompts)
        if (!prompts.contains(prompt.id)) prompts.insert(prompt.id, prompt);

    QList<ShelfItem> sorted = snapshot.items;
    std::stable_sort(sorted.begin(), sorted.end(), newerItem);
    QList<QList<ShelfItem>> bySession;
    QHash<QString, qsizetype> sessionIndex;
    for (const ShelfItem& item : std::as_const(sorted)) {
        qsizetype index = sessionIndex.value(item.sessionID, bySession.size());
        if (index == bySession.size()) {
            sessionIndex.insert(item.sessionID, index);
            bySession.append(QList<ShelfItem>());
        }
        bySession[index].append(item);
    }

    QList<SessionGroup> groups;
    groups.reserve(bySession.size());
    for (const QList<ShelfItem>& items : std::as_const(bySession)) {
        const QString& id = items.first().sessionID;
        const auto known = sessions.constFind(id);
        Session session = known != sessions.constEnd()
                              ? *known
                              : Session(id, std::nullopt, std::nullopt, std::nullopt, items.last().createdAt,
                                        items.first().createdAt);
        const Date newest = std::max(items.first().createdAt, session.lastActive);
        groups.append(SessionGroup(std::move(session), turnsOf(items, prompts), newest));
    }
    std::stable_sort(groups.begin(), groups.end(), sectionBefore);
    return groups;
}

qint64 ShelfGroups::captureNumber(const std::optional<QString>& captureID)
{
    if (!captureID) return 0;
    const QStringList pieces = captureID->split(u'#', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return 0;
    return Env::parseInteger(pieces.last()).value_or(0);
}

QList<ShelfItem> ShelfGroups::arrivalOrder(QList<ShelfItem> items)
{
    std::stable_sort(items.begin(), items.end(), [](const ShelfItem& a, const ShelfItem& b) {
        if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
        const qint64 na = captureNumber(a.captureID);
        const qint64 nb = captureNumber(b.captureID);
        if (na != nb) return na < nb;
        return shelf::codePointLess(a.id, b.id);
    });
    return items;
}

}  // namespace vireko
