/*
 * Owns the adapter for the application delegate and governs the model's life: the engine starts at
 * most once, and after shutdown neither a start nor new preferences reach the model. Commands and
 * callbacks are kept here as given and passed on in the form the model takes. Shutdown stops the
 * model first and then waits a limited time for trash moves, and the destructor runs it if nobody
 * has.
 */
#include "app/shelf/ShelfModelHost.h"

#include "core/model/Log.h"
#include "core/settings/AppSettings.h"

#include <QJsonArray>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// A missing command does nothing.
std::function<void()> orNothing(const std::function<void()>& command)
{
    // The model gets a callable in every case, so it can run a command without testing for an
    // empty function, which would throw when called.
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

// The adapter keeps a reference to settings_, so that member has to be declared before adapter_.
// The same order lets env_ take its copy before the environment is moved into the adapter.
ShelfModelHost::ShelfModelHost(AppSettings& settings, Env::Environment env, double motionScale,
                               ItemViewPorts items)
    : settings_(settings),
      env_(env),
      adapter_(std::make_unique<ShelfModelAdapter>(settings_, std::move(env), motionScale, std::move(items)))
{
}

ShelfModelHost::~ShelfModelHost()
{
    // The adapter is still alive here, as members are destroyed after this body. After an earlier
    // shutdown() this does nothing.
    shutdown();
}

void ShelfModelHost::setCommands(ShellCommands commands)
{
    // The commands are stored unwrapped, so commands() still shows which ones were empty; only the
    // model's copies are filled in.
    commands_ = std::move(commands);
    model().commands = ShelfCommands{orNothing(commands_.settings), orNothing(commands_.checkForUpdates),
                                     orNothing(commands_.feedback), orNothing(commands_.watchFolder),
                                     orNothing(commands_.quit)};
}

void ShelfModelHost::setCallbacks(ShelfCallbacks callbacks)
{
    callbacks_ = std::move(callbacks);
    ShelfModel& shelf = model();
    // The wrapper is made only for a callback that exists, since a wrapper around an empty
    // function would look set and throw when called. It copies the model's QList into the vector
    // the delegate expects.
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
    // These three go to the compare and preview controllers rather than to the model, which has no
    // part in passing them on.
    adapter_->compare().onChange = callbacks_.onCompareChange;
    adapter_->preview().onChange = callbacks_.onPreviewChange;
    adapter_->preview().onSettled = callbacks_.onPreviewSettled;
}

void ShelfModelHost::applyPreferences(const Preferences& now, const Preferences& old)
{
    // Preferences may still change while the program ends; the stopped model is left alone.
    if (!stopped_) model().applyPreferences(now, old);
}

void ShelfModelHost::startEngine()
{
    // A second start is ignored, and so is one after shutdown: a stopped host cannot be started
    // again.
    if (started_ || stopped_) return;
    started_ = true;
    model().startEngine();
}

void ShelfModelHost::shutdown()
{
    if (stopped_) return;
    // Set before the model is called, so a shutdown() reached again from within this one returns
    // at once.
    stopped_ = true;
    // The model stops before the wait.
    model().shutdown();
    // A delete committed just now is still moving its files: a quit, by the menu or by SIGTERM, lets it
    // finish rather than leave them half-way, but never hangs on a stuck mount.
    if (!adapter_->finishTrash(trashGraceMs))
        Log::write(Log::Category::app, Log::Level::error, u"quit before the trash moves ended"_s);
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
    // The ids are looked up in the list taken before the first hide, so hiding one item does not
    // disturb the search for the next. Items are hidden in the order of `ids`, and an id that is
    // not visible is passed over.
    for (const QString& id : ids)
        for (const ShelfItem& item : shown)
            if (item.id == id) {
                model().hide(item);
                // This leaves only the inner loop; the next id is searched from the start of the
                // list.
                break;
            }
}

QJsonObject ShelfModelHost::testState() const
{
    const ShelfModel& shelf = adapter_->model();
    const std::optional<PendingUndo>& pending = shelf.pendingUndo();
    // The class of what sits behind each port, for the check that none is a stand-in.
    const ShelfPorts& ports = shelf.ports();
    // typeid on the dereferenced pointer gives the class of the actual object, not of the port
    // interface. The null check comes first because typeid throws on a null pointer to a
    // polymorphic class. The name is in the compiler's own form, often mangled.
    const auto type = [](const auto* port) {
        return port ? QString::fromLatin1(typeid(*port).name()) : QString();
    };
    // A port that is not set appears with an empty string, so its key is still present.
    const QJsonObject portTypes{
        {u"clock"_s, type(ports.clock)},         {u"scheduler"_s, type(ports.scheduler)},
        {u"preview"_s, type(ports.preview)},     {u"compare"_s, type(ports.compare)},
        {u"tips"_s, type(ports.tips)},           {u"dragOut"_s, type(ports.dragOut)},
        {u"anchors"_s, type(ports.anchors)},     {u"pointer"_s, type(ports.pointer)},
        {u"workspace"_s, type(ports.workspace)}, {u"clipboard"_s, type(ports.clipboard)},
        {u"animator"_s, type(ports.animator)},   {u"settings"_s, type(ports.settings)}};
    // Absent values get plain substitutes: an empty string for no selection or no pending undo,
    // and -1 for no open screen. "engine" is true only between startEngine() and shutdown(), and
    // the support directory is worked out anew from the current preferences and the stored
    // environment.
    return {{u"ports"_s, portTypes},
            {u"selectedItem"_s, shelf.selectedItemID().value_or(QString())},
            {u"menuOpen"_s, shelf.isMenuOpen()},
            {u"previewOpen"_s, adapter_->preview().isOpen()},
            {u"compareOpen"_s, adapter_->compare().isPanelVisible()},
            {u"engine"_s, started_ && !stopped_},
            {u"claudeFound"_s, shelf.claudeFound()},
            {u"items"_s, idsOf(shelf.visibleSnapshot().items)},
            {u"hidden"_s, idsOf(shelf.visibleSnapshot().hidden)},
            {u"groups"_s, qint64(shelf.groups().size())},
            {u"version"_s, shelf.version()},
            {u"newCount"_s, shelf.newCount()},
            {u"unreadCount"_s, shelf.unreadCount()},
            {u"arrivalTick"_s, shelf.arrivalTick()},
            {u"pendingUndo"_s, pending ? pending->message() : QString()},
            {u"selectedItemID"_s, shelf.selectedItemID().value_or(QString())},
            {u"openScreen"_s, shelf.openScreen() ? qint64(*shelf.openScreen()) : qint64(-1)},
            {u"displays"_s, qint64(shelf.layouts().size())},
            {u"supportDir"_s, EngineConfig::make(settings_.prefs(), env_).paths.supportDir}};
}

}  // namespace vireko
