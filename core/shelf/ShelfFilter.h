// The shelf header's filter: one project, some kinds of item, new items only; with its menu counts and chip.
#pragma once

#include "core/model/IdSet.h"
#include "core/model/Session.h"
#include "core/model/ShelfItemKind.h"
#include "core/store/Snapshot.h"

#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace vireko {

// The item categories offered by the filter menu, in menu order.
enum class KindFilter { images, pages, documents, artifacts, video, audio, other };

inline constexpr std::array<KindFilter, 7> allKindFilters{
    KindFilter::images, KindFilter::pages, KindFilter::documents, KindFilter::artifacts,
    KindFilter::video,  KindFilter::audio, KindFilter::other};

// The category an item kind falls in.
KindFilter kindFilter(ShelfItemKind kind);
QString rawValue(KindFilter filter);
std::optional<KindFilter> kindFilterFromRaw(const QString& raw);
// "Images", "Pages", "Documents", "Artifacts", "Video", "Audio", "Other".
QString title(KindFilter filter);

struct ShelfFilter {
    std::optional<QString> project;  // nothing: every project
    std::set<KindFilter> kinds;      // empty: every kind
    bool onlyNew = false;

    struct ProjectCount {
        QString name;
        int count = 0;
        bool operator==(const ProjectCount&) const = default;
    };

    bool operator==(const ShelfFilter&) const = default;

    // The chosen kinds, and one more for only-new; the project is not counted.
    int activeCount() const;
    bool isFiltering() const { return activeCount() > 0; }
    // A kind's title or "Only New" for one choice, "N filters" for more, nothing for none.
    std::optional<QString> chipLabel() const;

    // A watched folder's (labelled) name, else the working folder's name.
    static QString projectName(const Session& session);

    // The items that pass every chosen test; sessions, prompts and hidden items are kept as they are.
    // `stillNew` holds seen items that still count as new.
    Snapshot apply(const Snapshot& snapshot, const IdSet& stillNew) const;
    // Every project with its number of items, the largest first, then by name.
    static QList<ProjectCount> projects(const Snapshot& snapshot);
    // Per category, the items that choosing only that category would show; empty categories are left out.
    std::map<KindFilter, int> kindCounts(const Snapshot& snapshot, const IdSet& stillNew) const;
    // This filter without its project once no item of that project is left.
    ShelfFilter validated(const Snapshot& snapshot) const;
};

}  // namespace vireko
