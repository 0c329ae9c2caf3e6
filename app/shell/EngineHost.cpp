// The capture engine run for the shell until the shelf model takes it over.
#include "app/shell/EngineHost.h"

#include "core/settings/AppSettings.h"

#include <QJsonArray>
#include <QMetaObject>

namespace vireko {

// Runs one capture engine built from the settings and keeps the last snapshot it published, from
// which the new count and the test state are answered. startEngine() makes the engine,
// applyPreferences() updates or replaces it, and shutdown() stops it. Before the first start,
// settings changes, hiding and shutdown do nothing.
EngineHost::EngineHost(AppSettings& settings, Env::Environment env)
    : settings_(settings), env_(std::move(env)), context_(std::make_unique<QObject>())
{
}

EngineHost::~EngineHost()
{
    shutdown();
}

void EngineHost::makeEngine(const Preferences& prefs)
{
    // The engine gets the bare pointer; context_ is declared before engine_ and so is destroyed
    // after it.
    QObject* context = context_.get();
    auto deliver = [context](std::function<void()> work) {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    };
    engine_ = std::make_unique<Engine>(EngineConfig::make(prefs, env_),
                                       std::make_shared<ThreadQueue>("vireko-engine"), deliver);
    engine_->onSnapshot = [this](const Snapshot& snapshot) {
        snapshot_ = snapshot;
        ++publishes_;
    };
    engine_->onClaudeFound = [this](bool found) { claudeFound_ = found; };
}

void EngineHost::startEngine()
{
    // shutdown() stops the engine but keeps the pointer, so a start after a shutdown does nothing,
    // just like a second start.
    if (engine_) return;
    makeEngine(settings_.prefs());
    engine_->start(true);
}

void EngineHost::applyPreferences(const Preferences& now, const Preferences&)
{
    if (!engine_) return;
    EngineConfig config = EngineConfig::make(now, env_);
    switch (config.change(engine_->config())) {
    case EngineConfig::Change::none:
        break;
    case EngineConfig::Change::update:
        engine_->update(std::move(config));
        break;
    case EngineConfig::Change::restart:
        // The old engine is stopped first because stopping writes its store; only then is the new
        // one made. snapshot_ keeps the old items until the new engine publishes.
        engine_->stop();
        engine_.reset();
        makeEngine(now);
        engine_->start(true);
        break;
    }
}

void EngineHost::shutdown()
{
    if (engine_) engine_->stop();
}

int EngineHost::newCount() const
{
    int count = 0;
    // Hidden items sit in a separate list and are not counted: three items of which two are unread
    // give 2, whatever is hidden.
    for (const ShelfItem& item : snapshot_.items) count += item.isUnread() ? 1 : 0;
    return count;
}

void EngineHost::hide(const QStringList& ids)
{
    if (engine_) engine_->hide(ids);
}

QJsonObject EngineHost::testState() const
{
    QJsonArray items;
    for (const ShelfItem& item : snapshot_.items) items.append(item.id);
    QJsonArray hidden;
    for (const ShelfItem& item : snapshot_.hidden) hidden.append(item.id);
    return {{QStringLiteral("engine"), engine_ != nullptr},
            {QStringLiteral("publishes"), publishes_},
            {QStringLiteral("claudeFound"), claudeFound_},
            {QStringLiteral("items"), items},
            {QStringLiteral("hidden"), hidden},
            {QStringLiteral("supportDir"), engine_ ? engine_->config().paths.supportDir : QString()}};
}

}  // namespace vireko
