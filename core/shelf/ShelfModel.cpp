// The shelf model's state, engine lifecycle and snapshot road.
#include "core/shelf/ShelfModel.h"

#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

ShelfModel::ShelfModel(ShelfPorts ports, Env::Environment env, double motionScale)
    : ports_(std::move(ports)),
      env_(std::move(env)),
      scale_(motionScale),
      drawer_(Motion::drawerKeep * motionScale),
      railSidebar_(ShelfMetrics::sidebarWidth),
      seenClock_(Motion::seenDelay)
{
    const Preferences prefs = ports_.settings->prefs();
    const EngineConfig config = EngineConfig::make(prefs, env_);
    engine_ = ports_.makeEngine(config);
    claudeFound_ = ports_.workspace->exists(config.paths.projectsRoot());
    appliedStyle_ = prefs.displayStyle;
    applyPreferences(prefs, std::nullopt);
}

ShelfModel::~ShelfModel()
{
    *alive_ = false;
    for (Scheduler::Id* id : {&coolTimer_, &seenTimer_, &tidyWork_, &undoTimer_})
        cancel(*id);
}

void ShelfModel::animate(const Animation& animation, const std::function<void()>& change)
{
    if (ports_.animator)
        ports_.animator->animate(animation, change);
    else
        change();
}

Scheduler::Id ShelfModel::later(double seconds, std::function<void()> work)
{
    return ports_.scheduler->after(std::max(0.0, seconds),
                                   [life = std::weak_ptr<bool>(alive_), work = std::move(work)] {
                                       const auto alive = life.lock();
                                       if (alive && *alive) work();
                                   });
}

void ShelfModel::cancel(Scheduler::Id& id)
{
    if (id) ports_.scheduler->cancel(id);
    id = 0;
}

// ---- Derived values

bool ShelfModel::hasDot(const ShelfItem& item) const
{
    return item.isUnread() || dotIDs_.contains(item.id);
}

int ShelfModel::dotCount(const QList<ShelfItem>& items) const
{
    return int(std::count_if(items.begin(), items.end(), [this](const ShelfItem& i) { return hasDot(i); }));
}

int ShelfModel::dotCount(const SessionGroup& group) const
{
    int count = 0;
    for (const Turn& turn : group.turns)
        count += dotCount(turn.items);
    return count;
}

double ShelfModel::countBadgeWidth() const
{
    if (signal_ != ArrivalSignal::count || signalUnread_ < 1) return 0;
    return Motion::countBadgeWidth(signalUnread_);
}

const SessionGroup* ShelfModel::currentGroup() const
{
    if (groups_.isEmpty()) return nullptr;
    if (selectedSessionID_)
        for (const SessionGroup& group : groups_)
            if (group.id() == *selectedSessionID_) return &group;
    return &groups_.first();
}

QString ShelfModel::thumbPath(const QString& id) const
{
    return engine_->thumbPath(id);
}

QString ShelfModel::projectTitle() const
{
    return filter_.project.value_or(u"All projects"_s);
}

bool ShelfModel::tipsMayShow(Display display) const
{
    return openScreen_ == display && !ports_.dragOut->isActive() && !isMenuOpen_ &&
           !ports_.preview->isOpen() && !ports_.compare->isPanelVisible();
}

// ---- Engine and preferences

void ShelfModel::startEngine()
{
    const std::weak_ptr<bool> life = alive_;
    engine_->setHandlers(
        [this, life](const Snapshot& snapshot) {
            if (const auto alive = life.lock(); alive && *alive) apply(snapshot);
        },
        [this, life](bool found) {
            if (const auto alive = life.lock(); alive && *alive)
                assign(claudeFound_, found, Field::claudeFound);
        });
    engine_->start(true);
}

void ShelfModel::applyPreferences(const Preferences& prefs, const std::optional<Preferences>& old)
{
    if (prefs.layout != layoutChoice_)
        animate(Motion::filter(), [&] { assign(layoutChoice_, prefs.layout, Field::layoutChoice); });
    arrivalSignal_ = prefs.arrivalSignal;
    updateSignal();
    assign(glowStrength_, prefs.glowStrength, Field::glowStrength);
    assign(glowPulses_, prefs.glowPulses, Field::glowPulses);
    assign(pillPreview_, prefs.pillPreview, Field::pillPreview);
    assign(pillPile_, prefs.pillPile, Field::pillPile);
    isQuiet_ = prefs.quietMode;
    assign(watchesFolders_, !prefs.watchedFolders.isEmpty(), Field::watchesFolders);
    assign(railSidebar_, prefs.railSidebar.value_or(ShelfMetrics::sidebarWidth), Field::railSidebar);
    updateSignalUnread();
    if (!old) return;
    const EngineConfig config = EngineConfig::make(prefs, env_);
    switch (config.change(EngineConfig::make(*old, env_))) {
        case EngineConfig::Change::none:
            break;
        case EngineConfig::Change::update:
            engine_->update(config);
            break;
        case EngineConfig::Change::restart:
            restartEngine(config);
            break;
    }
}

void ShelfModel::restartEngine(const EngineConfig& config)
{
    engine_->stop();
    engine_ = ports_.makeEngine(config);
    state_.restart();
    refreshVisible();
    startEngine();
}

void ShelfModel::shutdown()
{
    commitPending();
    engine_->stop();
}

// ---- The snapshot road

void ShelfModel::apply(const Snapshot& snapshot)
{
    const bool wasCompared = comparing_ && selectedItemID_ == comparing_->id;
    const QList<ShelfItem> arrivals = state_.apply(snapshot);
    refreshVisible();
    prompts_ = snapshot.prompts;

    IdSet keep;
    for (const ShelfItem& item : snapshot.items) {
        keep.insert(item.sessionID);
        keep.insert(Turn::idFor(item));
    }
    CollapsedSections pruned = collapsed_;
    pruned.prune(keep);
    assign(collapsed_, pruned, Field::collapsed);

    if (!arrivals.isEmpty()) {
        if (onArrived) onArrived(arrivals);
        arrivalItems_ = arrivals;
        ++arrivalTick_;
        notify(Field::arrivalTick);
        if (openScreen_)
            for (const ShelfItem& item : arrivals)
                dotIDs_.insert(item.id);
    }
    if (rebuildGroups()) {
        ++version_;
        notify(Field::version);
    }
    refreshCompare(snapshot.items, wasCompared);
    updateSeen();

    // Told when items first wait for room, and again only after they were all stored.
    if (snapshot.notStored == 0) {
        diskFullTold_ = false;
    } else if (!diskFullTold_) {
        diskFullTold_ = true;
        if (onNotice) onNotice(diskFullNotice(snapshot.notStored));
    }
}

QString ShelfModel::diskFullNotice(qint64 items)
{
    return items == 1 ? QStringLiteral("Vireko couldn't store 1 item: the disk is full")
                      : QStringLiteral("Vireko couldn't store %1 items: the disk is full").arg(items);
}

void ShelfModel::refreshVisible()
{
    visibleSnapshot_ = state_.visible();
}

bool ShelfModel::rebuildGroups()
{
    unreadIDs_.clear();
    for (const ShelfItem& item : visibleSnapshot_.items)
        if (item.isUnread()) unreadIDs_.insert(item.id);
    assign(filter_, filter_.validated(visibleSnapshot_), Field::filter);
    QList<SessionGroup> built = ShelfGroups::build(filter_.apply(visibleSnapshot_, dotIDs_));
    const bool changed = built != groups_;
    if (changed) {
        groups_ = std::move(built);
        notify(Field::groups);
    }
    recount();
    if (fan_.clickedOpen) {
        IdSet turnIDs;
        for (const SessionGroup& group : groups_)
            for (const Turn& turn : group.turns)
                turnIDs.insert(turn.id);
        DeckFan fan = fan_;
        fan.itemsChanged(turnIDs);
        assign(fan_, fan, Field::fan);
    }
    updateSignalUnread();
    revalidateSelection();
    return changed;
}

void ShelfModel::recount()
{
    int count = 0;
    for (const SessionGroup& group : groups_)
        count += dotCount(group);
    assign(unreadCount_, count, Field::unreadCount);
}

void ShelfModel::updateSignalUnread()
{
    assign(signalUnread_, isQuiet_ ? 0 : int(unreadIDs_.size()), Field::signalUnread);
}

void ShelfModel::updateSignal()
{
    assign(signal_, Preferences::signal(arrivalSignal_, appliedStyle_), Field::signal);
}

// ---- Selection and the panel controller's writes

void ShelfModel::setSelectedSession(const std::optional<QString>& id)
{
    assign(selectedSessionID_, id, Field::selectedSessionID);
    revalidateSelection();
}

void ShelfModel::setSelectedItem(const std::optional<QString>& id)
{
    assign(selectedItemID_, id, Field::selectedItemID);
}

void ShelfModel::selectFirstArrival()
{
    if (arrivalItems_.isEmpty()) return;
    const ShelfItem first = arrivalItems_.first();
    setSelectedSession(first.sessionID);
    setSelectedItem(first.id);
}

void ShelfModel::revalidateSelection()
{
    if (selectedItemID_ && !collapsed_.canSelect(*selectedItemID_, layoutKind(), groups_, currentGroup()))
        setSelectedItem(std::nullopt);
}

void ShelfModel::setLayouts(std::map<Display, DisplayLayout> layouts)
{
    std::set<Display> displays;
    for (const auto& [display, layout] : layouts)
        displays.insert(display);
    if (layouts != layouts_) {
        layouts_ = std::move(layouts);
        notify(Field::layouts);
    }
    visibility_.keep(displays);
    std::erase_if(wheels_, [&](const auto& entry) { return !displays.contains(entry.first); });
}

void ShelfModel::setAppliedStyle(const DisplayStyleChoice& style)
{
    appliedStyle_ = style;
    updateSignal();
}

void ShelfModel::setStyleSunk(bool sunk)
{
    assign(styleSunk_, sunk, Field::styleSunk);
}

void ShelfModel::pulseStyle()
{
    ++stylePulseTick_;
    notify(Field::stylePulseTick);
}

void ShelfModel::setPeeking(bool peeking, Display display)
{
    const bool changed =
        peeking ? peekingDisplays_.insert(display).second : peekingDisplays_.erase(display) > 0;
    if (changed && onPeekChanged) onPeekChanged();
}

void ShelfModel::setPeekHovered(std::optional<Display> display)
{
    assign(peekHovered_, display, Field::peekHovered);
}

void ShelfModel::setSidebarWidth(double width)
{
    Preferences prefs = ports_.settings->prefs();
    prefs.railSidebar = width > ShelfMetrics::sidebarWidth ? std::optional<double>(width) : std::nullopt;
    ports_.settings->setPrefs(prefs);
}

// ---- Filters

void ShelfModel::setFilter(const ShelfFilter& filter)
{
    if (filter == filter_) return;
    animate(Motion::filter(), [&] {
        assign(filter_, filter, Field::filter);
        setSelectedSession(std::nullopt);
        rebuildGroups();
    });
}

void ShelfModel::setProject(const std::optional<QString>& project)
{
    ShelfFilter filter = filter_;
    filter.project = project;
    setFilter(filter);
}

void ShelfModel::toggleKind(KindFilter kind)
{
    ShelfFilter filter = filter_;
    if (!filter.kinds.erase(kind)) filter.kinds.insert(kind);
    setFilter(filter);
}

void ShelfModel::toggleOnlyNew()
{
    ShelfFilter filter = filter_;
    filter.onlyNew = !filter.onlyNew;
    setFilter(filter);
}

void ShelfModel::clearFilters()
{
    ShelfFilter filter = filter_;
    filter.kinds.clear();
    filter.onlyNew = false;
    setFilter(filter);
}

}  // namespace vireko
