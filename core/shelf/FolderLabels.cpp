#include "core/shelf/FolderLabels.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

const QString FolderLabels::separator = u" \u203A "_s;

namespace {

struct Folder {
    const Session* session;
    QStringList components;
};

QStringList pathComponents(const Session& session)
{
    if (!session.cwd) return {};
    return session.cwd->split(u'/', Qt::SkipEmptyParts);
}

QString labelAt(const QStringList& components, qsizetype depth)
{
    return components.mid(std::max<qsizetype>(0, components.size() - depth)).join(FolderLabels::separator);
}

// One depth for the whole group: the first at which the labels differ, or the longest path's length.
qsizetype groupDepth(const QList<Folder>& group)
{
    qsizetype longest = 0;
    for (const Folder& folder : group)
        longest = std::max(longest, folder.components.size());
    qsizetype depth = 1;
    while (longest > depth) {
        QSet<QString> labels;
        for (const Folder& folder : group)
            labels.insert(labelAt(folder.components, depth));
        if (labels.size() >= group.size()) break;
        ++depth;
    }
    return depth;
}

}  // namespace

QList<Session> FolderLabels::applied(const QList<Session>& sessions)
{
    QList<QList<Folder>> groups;
    QHash<QString, qsizetype> groupOfName;
    qsizetype watched = 0;
    for (const Session& session : sessions) {
        if (!session.isWatchedFolder()) continue;
        ++watched;
        const QString name = session.folder();
        qsizetype index = groupOfName.value(name, groups.size());
        if (index == groups.size()) {
            groupOfName.insert(name, index);
            groups.append(QList<Folder>());
        }
        groups[index].append({&session, pathComponents(session)});
    }
    if (watched < 2) return sessions;

    QHash<QString, QString> labels;
    for (const QList<Folder>& group : std::as_const(groups)) {
        if (group.size() == 1) {
            labels.insert(group.first().session->id, group.first().session->folder());
            continue;
        }
        const qsizetype depth = groupDepth(group);
        for (const Folder& folder : group)
            labels.insert(folder.session->id, labelAt(folder.components, depth));
    }

    QList<Session> result = sessions;
    for (Session& session : result) {
        const auto label = labels.constFind(session.id);
        if (label == labels.constEnd() || *label == session.folder()) continue;
        session.agentName = *label;
    }
    return result;
}

QHash<QString, Session> FolderLabels::indexed(const QList<Session>& sessions)
{
    QHash<QString, Session> table;
    for (const Session& session : applied(sessions))
        if (!table.contains(session.id)) table.insert(session.id, session);
    return table;
}

}  // namespace vireko
