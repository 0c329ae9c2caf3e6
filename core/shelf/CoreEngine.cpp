#include "core/shelf/CoreEngine.h"

namespace vireko {

CoreEngine::CoreEngine(const EngineConfig& config, Engine::Executor deliver, Engine::Clock now)
    : queue_(std::make_shared<ThreadQueue>("app.vireko.engine")),
      engine_(std::make_unique<Engine>(config, queue_, std::move(deliver), std::move(now)))
{
}

CoreEngine::~CoreEngine()
{
    stop();
    engine_.reset();
}

EngineFactory CoreEngine::factory(Engine::Executor deliver)
{
    return [deliver = std::move(deliver)](const EngineConfig& config) -> std::unique_ptr<EnginePort> {
        return std::make_unique<CoreEngine>(config, deliver);
    };
}

void CoreEngine::setHandlers(SnapshotHandler onSnapshot, FoundHandler onClaudeFound)
{
    engine_->setOnSnapshot([live = live_, handler = std::move(onSnapshot)](const Snapshot& snapshot) {
        if (*live) handler(snapshot);
    });
    engine_->setOnClaudeFound([live = live_, handler = std::move(onClaudeFound)](bool found) {
        if (*live) handler(found);
    });
}

void CoreEngine::start(bool watch)
{
    engine_->start(watch);
}

void CoreEngine::stop()
{
    if (stopped_) return;
    stopped_ = true;
    *live_ = false;
    engine_->stop();
}

void CoreEngine::update(const EngineConfig& config)
{
    engine_->update(config);
}

void CoreEngine::hide(const QStringList& ids)
{
    engine_->hide(ids);
}

void CoreEngine::unhide(const QStringList& ids)
{
    engine_->unhide(ids);
}

void CoreEngine::deleteItems(const QStringList& ids)
{
    engine_->deleteItems(ids);
}

void CoreEngine::deleteAll(const IdSet& sparing)
{
    engine_->deleteAll(sparing);
}

void CoreEngine::markSeen(const QStringList& ids)
{
    engine_->markSeen(ids);
}

QString CoreEngine::thumbPath(const QString& id) const
{
    return engine_->thumbURL(id).toLocalFile();
}

QString CoreEngine::itemsDir() const
{
    return engine_->itemsDir();
}

}  // namespace vireko
