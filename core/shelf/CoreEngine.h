// The capture engine behind the shelf model's engine port: one engine on its own queue, whose callbacks the
// given executor carries to the model's thread, and which go quiet the moment the engine is stopped.
#pragma once

#include "core/engine/Engine.h"
#include "core/shelf/ShelfPorts.h"

#include <memory>

namespace vireko {

class CoreEngine final : public EnginePort {
public:
    // `deliver` runs a callback on the model's thread.
    CoreEngine(const EngineConfig& config, Engine::Executor deliver, Engine::Clock now = &Date::now);
    ~CoreEngine() override;

    // A factory for the model: each engine on a new queue of its own.
    static EngineFactory factory(Engine::Executor deliver);

    void setHandlers(SnapshotHandler onSnapshot, FoundHandler onClaudeFound) override;
    void start(bool watch) override;
    void stop() override;
    void update(const EngineConfig& config) override;
    void hide(const QStringList& ids) override;
    void unhide(const QStringList& ids) override;
    void deleteItems(const QStringList& ids) override;
    void deleteAll(const IdSet& sparing) override;
    void markSeen(const QStringList& ids) override;
    QString thumbPath(const QString& id) const override;
    QString itemsDir() const override;

    Engine& engine() { return *engine_; }

private:
    std::shared_ptr<WorkQueue> queue_;
    std::unique_ptr<Engine> engine_;
    // Read and cleared on the model's thread: a callback already on its way when stop() ran is dropped.
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
    bool stopped_ = false;
};

}  // namespace vireko
