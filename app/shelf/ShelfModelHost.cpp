#include "app/shelf/ShelfModelHost.h"

#include "app/items/ItemAnchors.h"
#include "app/platform/ScreenIds.h"
#include "core/settings/AppSettings.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// A missing command does nothing.
std::function<void()> orNothing(const std::function<void()>& command)
{
    return command ? command : [] {};
}

QJsonArray idsOf(const QList<ShelfItem>& items)
{
    QJsonArray ids;
    for (const ShelfItem& item : items)
        ids.append(item.id);
    return ids;
}

}  // namespace

Preferences ShelfModelHost::Settings::prefs() const
{
    return settings_.prefs();
}

void ShelfModelHost::Settings::setPrefs(const Preferences& prefs)
{
    settings_.setPrefs(prefs);
}

ShelfModelHost::ShelfModelHost(AppSettings& settings, Env::Environment env, double motionScale)
    : settings_(settings),
      env_(env),
      adapter_(std::make_unique<ShelfModelAdapter>(settings_, std::move(env), motionScale)),
      compare_(std::make_unique<CompareController>(adapter_->scheduler(), adapter_->clock())),
      comparePort_(std::make_unique<CompareControllerPort>(*compare_, &ScreenIds::screenOfDisplay))
{
    model().setComparePort(*comparePort_);
}

ShelfModelHost::~ShelfModelHost()
{
    shutdown();
}

void ShelfModelHost::setCommands(ShellCommands commands)
{
    commands_ = std::move(commands);
    model().commands = ShelfCommands{orNothing(commands_.settings), orNothing(commands_.checkForUpdates),
                                     orNothing(commands_.feedback), orNothing(commands_.watchFolder),
                                     orNothing(commands_.quit)};
}

void ShelfModelHost::setCallbacks(ShelfCallbacks callbacks)
{
    callbacks_ = std::move(callbacks);
    ShelfModel& shelf = model();
    if (callbacks_.onArrived)
        shelf.onArrived = [arrived = callbacks_.onArrived](const QList<ShelfItem>& items) {
            arrived(std::vector<ShelfItem>(items.begin(), items.end()));
        };
    shelf.onViewed = callbacks_.onViewed;
    shelf.onNotice = callbacks_.onNotice;
    shelf.onPreviewOpened = callbacks_.onPreviewOpened;
    shelf.onInteractionEnded = callbacks_.onInteractionEnded;
    shelf.openDrawerFrame = callbacks_.openDrawerFrame;
    shelf.onPeekTapped = callbacks_.onPeekTapped;
    shelf.onPeekChanged = callbacks_.onPeekChanged;
    compare_->onChange = callbacks_.onCompareChange;
    adapter_->preview().onChange = callbacks_.onPreviewChange;
    adapter_->preview().onSettled = callbacks_.onPreviewSettled;
}

void ShelfModelHost::applyPreferences(const Preferences& now, const Preferences& old)
{
    if (!stopped_) model().applyPreferences(now, old);
}

void ShelfModelHost::startEngine()
{
    if (started_ || stopped_) return;
    started_ = true;
    model().startEngine();
}

void ShelfModelHost::shutdown()
{
    if (stopped_) return;
    stopped_ = true;
    model().shutdown();
}

bool ShelfModelHost::hasOpenScreen() const
{
    return adapter_->model().openScreen().has_value();
}

int ShelfModelHost::newCount() const
{
    return adapter_->model().newCount();
}

void ShelfModelHost::hide(const QStringList& ids)
{
    // One hide is held at a time: each hides the one before it for good.
    const QList<ShelfItem> shown = model().visibleSnapshot().items;
    for (const QString& id : ids)
        for (const ShelfItem& item : shown)
            if (item.id == id) {
                model().hide(item);
                break;
            }
}

QJsonObject ShelfModelHost::testState() const
{
    const ShelfModel& shelf = adapter_->model();
    const std::optional<PendingUndo>& pending = shelf.pendingUndo();
    return {{u"engine"_s, started_ && !stopped_},
            {u"claudeFound"_s, shelf.claudeFound()},
            {u"items"_s, idsOf(shelf.visibleSnapshot().items)},
            {u"hidden"_s, idsOf(shelf.visibleSnapshot().hidden)},
            {u"groups"_s, qint64(shelf.groups().size())},
            {u"version"_s, shelf.version()},
            {u"newCount"_s, shelf.newCount()},
            {u"unreadCount"_s, shelf.unreadCount()},
            {u"arrivalTick"_s, shelf.arrivalTick()},
            {u"pendingUndo"_s, pending ? pending->message() : QString()},
            {u"openScreen"_s, shelf.openScreen() ? qint64(*shelf.openScreen()) : qint64(-1)},
            {u"drawerTiles"_s, shelf.openScreen()
                                   ? QJsonArray::fromStringList(ItemAnchors::shared().shownIDs(*shelf.openScreen()))
                                   : QJsonArray()},
            {u"displays"_s, qint64(shelf.layouts().size())},
            {u"supportDir"_s, EngineConfig::make(settings_.prefs(), env_).paths.supportDir}};
}

}  // namespace vireko
