#include "core/shelf/CollapsedSections.h"

#include <algorithm>

namespace vireko {

namespace {

bool holds(const Turn& turn, const QString& itemID)
{
    return std::any_of(turn.items.cbegin(), turn.items.cend(),
                       [&](const ShelfItem& item) { return item.id == itemID; });
}

}  // namespace

void CollapsedSections::toggle(const QString& id)
{
    if (!ids.erase(id)) ids.insert(id);
}

bool CollapsedSections::showsOneSession(ShelfLayoutKind kind)
{
    return kind == ShelfLayoutKind::rail || kind == ShelfLayoutKind::column;
}

QList<QStringList> CollapsedSections::selectable(const SessionGroup& group) const
{
    QList<QStringList> sections;
    for (const Turn& turn : group.turns) {
        if (ids.contains(turn.id)) continue;
        QStringList section;
        for (const ShelfItem& item : turn.items)
            section.append(item.id);
        sections.append(section);
    }
    return sections;
}

QStringList CollapsedSections::selectableStrip(const QList<SessionGroup>& groups) const
{
    QStringList strip;
    for (const SessionGroup& group : groups) {
        if (ids.contains(group.id())) continue;
        for (const Turn& turn : group.turns)
            for (const ShelfItem& item : turn.items)
                strip.append(item.id);
    }
    return strip;
}

CollapsedSections::Selection CollapsedSections::selection(ShelfLayoutKind kind,
                                                          const QList<SessionGroup>& groups,
                                                          const SessionGroup* selected) const
{
    Selection result;
    result.columns = columns(kind);
    if (showsOneSession(kind)) {
        if (selected) result.sections = selectable(*selected);
    } else {
        result.sections = {selectableStrip(groups)};
    }
    return result;
}

bool CollapsedSections::canSelect(const QString& itemID, ShelfLayoutKind kind,
                                  const QList<SessionGroup>& groups, const SessionGroup* selected) const
{
    auto inUnfoldedTurns = [&](const SessionGroup& group, bool foldByTurn) {
        return std::any_of(group.turns.cbegin(), group.turns.cend(), [&](const Turn& turn) {
            return (!foldByTurn || !ids.contains(turn.id)) && holds(turn, itemID);
        });
    };
    if (showsOneSession(kind)) return selected && inUnfoldedTurns(*selected, true);
    return std::any_of(groups.cbegin(), groups.cend(), [&](const SessionGroup& group) {
        return !ids.contains(group.id()) && inUnfoldedTurns(group, false);
    });
}

}  // namespace vireko
