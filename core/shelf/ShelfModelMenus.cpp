// The shelf model's three menus as rows: the shelf menu, the project menu and the filter menu.
#include "core/shelf/ShelfModel.h"

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

constexpr qsizetype hiddenRowsShown = 10;

}  // namespace

std::function<void()> ShelfModel::guarded(std::function<void()> work) const
{
    return [life = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (const auto alive = life.lock(); alive && *alive) work();
    };
}

void ShelfModel::menuClosed()
{
    isMenuOpen_ = false;
    if (onInteractionEnded) onInteractionEnded();
}

QList<MenuRow> ShelfModel::shelfMenu()
{
    QList<MenuRow> rows;
    rows.append(MenuRow::command(u"Settings\u2026"_s, commands.settings));
    const QList<ShelfItem>& hidden = visibleSnapshot_.hidden;
    if (!hidden.isEmpty()) {
        QList<MenuRow> unhide;
        for (qsizetype i = 0; i < std::min(hidden.size(), hiddenRowsShown); ++i)
            unhide.append(MenuRow::command(hidden[i].title,
                                           guarded([this, item = hidden[i]] { this->unhide({item}); })));
        unhide.append(MenuRow::separator());
        unhide.append(
            MenuRow::command(hidden.size() == 1 ? u"Unhide"_s : u"Unhide All %1"_s.arg(hidden.size()),
                             guarded([this, all = hidden] { this->unhide(all); })));
        rows.append(MenuRow::submenu(u"Recently Hidden"_s, unhide));
    }
    rows.append(MenuRow::separator());
    MenuRow deleteAllRow = MenuRow::command(u"Delete All Items"_s, guarded([this] { deleteAll(); }));
    deleteAllRow.destructive = true;
    if (visibleSnapshot_.items.isEmpty() && hidden.isEmpty()) {
        deleteAllRow.enabled = false;
        deleteAllRow.run = nullptr;
    }
    rows.append(deleteAllRow);
    rows.append(MenuRow::separator());
    rows.append(MenuRow::command(u"Quit Vireko"_s, commands.quit));
    return rows;
}

QList<MenuRow> ShelfModel::projectMenu()
{
    QList<MenuRow> rows;
    MenuRow all = MenuRow::command(u"All Projects"_s, guarded([this] { setProject(std::nullopt); }));
    all.checked = !filter_.project;
    rows.append(all);
    rows.append(MenuRow::separator());
    for (const ShelfFilter::ProjectCount& project : ShelfFilter::projects(visibleSnapshot_)) {
        MenuRow row =
            MenuRow::command(project.name, guarded([this, name = project.name] { setProject(name); }));
        row.count = project.count;
        row.checked = filter_.project == project.name;
        rows.append(row);
    }
    return rows;
}

QList<MenuRow> ShelfModel::filterMenu()
{
    QList<MenuRow> rows;
    const std::map<KindFilter, int> counts = filter_.kindCounts(visibleSnapshot_, dotIDs_);
    for (KindFilter kind : allKindFilters) {
        MenuRow row = MenuRow::command(title(kind), guarded([this, kind] { toggleKind(kind); }));
        const auto it = counts.find(kind);
        row.count = it == counts.end() ? 0 : it->second;
        row.checked = filter_.kinds.contains(kind);
        rows.append(row);
    }
    rows.append(MenuRow::separator());
    MenuRow onlyNew = MenuRow::command(u"Only New"_s, guarded([this] { toggleOnlyNew(); }));
    onlyNew.checked = filter_.onlyNew;
    rows.append(onlyNew);
    rows.append(MenuRow::separator());
    MenuRow clear = MenuRow::command(u"Clear Filters"_s, guarded([this] { clearFilters(); }));
    if (!filter_.isFiltering()) {
        clear.enabled = false;
        clear.run = nullptr;
    }
    rows.append(clear);
    return rows;
}

}  // namespace vireko
