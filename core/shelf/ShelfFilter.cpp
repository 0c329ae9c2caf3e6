#include "core/shelf/ShelfFilter.h"

#include "core/shelf/FolderLabels.h"
#include "core/shelf/ShelfText.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

KindFilter kindFilter(ShelfItemKind kind)
{
    switch (kind) {
        case ShelfItemKind::image:
            return KindFilter::images;
        case ShelfItemKind::html:
            return KindFilter::pages;
        case ShelfItemKind::pdf:
        case ShelfItemKind::document:
            return KindFilter::documents;
        case ShelfItemKind::artifact:
            return KindFilter::artifacts;
        case ShelfItemKind::video:
            return KindFilter::video;
        case ShelfItemKind::audio:
            return KindFilter::audio;
        case ShelfItemKind::file:
            return KindFilter::other;
    }
    return KindFilter::other;
}

QString rawValue(KindFilter filter)
{
    switch (filter) {
        case KindFilter::images:
            return u"images"_s;
        case KindFilter::pages:
            return u"pages"_s;
        case KindFilter::documents:
            return u"documents"_s;
        case KindFilter::artifacts:
            return u"artifacts"_s;
        case KindFilter::video:
            return u"video"_s;
        case KindFilter::audio:
            return u"audio"_s;
        case KindFilter::other:
            return u"other"_s;
    }
    return {};
}

std::optional<KindFilter> kindFilterFromRaw(const QString& raw)
{
    for (KindFilter filter : allKindFilters)
        if (rawValue(filter) == raw) return filter;
    return std::nullopt;
}

QString title(KindFilter filter)
{
    QString raw = rawValue(filter);
    raw[0] = raw.at(0).toUpper();
    return raw;
}

namespace {

// Finds the project of each item through the labelled sessions, with a bare placeholder for unknown ones.
class ProjectIndex {
public:
    explicit ProjectIndex(const Snapshot& snapshot)
    {
        const QHash<QString, Session> sessions = FolderLabels::indexed(snapshot.sessions);
        for (auto it = sessions.cbegin(); it != sessions.cend(); ++it)
            names_.insert(it.key(), ShelfFilter::projectName(it.value()));
    }

    QString of(const ShelfItem& item) const
    {
        const auto found = names_.constFind(item.sessionID);
        if (found != names_.constEnd()) return *found;
        return ShelfFilter::projectName(Session(item.sessionID, std::nullopt, std::nullopt, std::nullopt,
                                                item.createdAt, item.createdAt));
    }

private:
    QHash<QString, QString> names_;
};

}  // namespace

int ShelfFilter::activeCount() const
{
    return static_cast<int>(kinds.size()) + (onlyNew ? 1 : 0);
}

std::optional<QString> ShelfFilter::chipLabel() const
{
    const int count = activeCount();
    if (count == 0) return std::nullopt;
    if (count == 1) return kinds.empty() ? u"Only New"_s : title(*kinds.begin());
    return u"%1 filters"_s.arg(count);
}

QString ShelfFilter::projectName(const Session& session)
{
    if (session.isWatchedFolder()) {
        if (auto name = session.name()) return *name;
    }
    return session.folder();
}

Snapshot ShelfFilter::apply(const Snapshot& snapshot, const IdSet& stillNew) const
{
    if (!project && kinds.empty() && !onlyNew) return snapshot;
    std::optional<ProjectIndex> projects;
    if (project) projects.emplace(snapshot);
    Snapshot result;
    result.sessions = snapshot.sessions;
    result.prompts = snapshot.prompts;
    result.hidden = snapshot.hidden;
    for (const ShelfItem& item : snapshot.items) {
        if (projects && projects->of(item) != *project) continue;
        if (!kinds.empty() && !kinds.contains(kindFilter(item.kind))) continue;
        if (onlyNew && !item.isUnread() && !stillNew.contains(item.id)) continue;
        result.items.append(item);
    }
    return result;
}

QList<ShelfFilter::ProjectCount> ShelfFilter::projects(const Snapshot& snapshot)
{
    const ProjectIndex index(snapshot);
    QHash<QString, int> counts;
    for (const ShelfItem& item : snapshot.items)
        ++counts[index.of(item)];
    QList<ProjectCount> list;
    list.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        list.append({it.key(), it.value()});
    std::sort(list.begin(), list.end(), [](const ProjectCount& a, const ProjectCount& b) {
        if (a.count != b.count) return a.count > b.count;
        return shelf::codePointLess(a.name, b.name);
    });
    return list;
}

std::map<KindFilter, int> ShelfFilter::kindCounts(const Snapshot& snapshot, const IdSet& stillNew) const
{
    const ShelfFilter anyKind{project, {}, onlyNew};
    std::map<KindFilter, int> counts;
    for (const ShelfItem& item : anyKind.apply(snapshot, stillNew).items)
        ++counts[kindFilter(item.kind)];
    return counts;
}

ShelfFilter ShelfFilter::validated(const Snapshot& snapshot) const
{
    if (!project) return *this;
    const ProjectIndex index(snapshot);
    for (const ShelfItem& item : snapshot.items)
        if (index.of(item) == *project) return *this;
    return ShelfFilter{std::nullopt, kinds, onlyNew};
}

}  // namespace vireko
