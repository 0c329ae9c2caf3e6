// A temporary agent home laid out like the agent's, and an engine on it whose deliveries tests can wait for.
#pragma once

#include "core/engine/Engine.h"
#include "core/model/Log.h"
#include "core/queue/WorkQueue.h"

#include <QStringList>
#include <QTemporaryDir>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vireko::test {

struct AgentHome {
    AgentHome();
    QTemporaryDir dir;
    QString root, claude, projects, scratch, support, chrome, watched;

    EngineConfig config() const;
    // <scratch>/<slug>/<session>/scratchpad
    QString scratchpad(const QString& slug, const QString& session) const;
    QString transcript(const QString& slug, const QString& session) const;
};

class Deliveries {
public:
    void snapshot(const Snapshot& s);
    void found(bool f);
    // Waits until `test` holds for the newest snapshot (or `timeout` seconds pass).
    bool waitFor(const std::function<bool(const Snapshot&)>& test, double timeout = 10.0);
    int snapshotCount();
    std::optional<Snapshot> latest();
    std::vector<bool> founds();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Snapshot> snapshots_;
    std::vector<bool> founds_;
};

// An engine whose callbacks run on its queue and land in `deliveries`.
std::unique_ptr<Engine> makeEngine(const EngineConfig& config, std::shared_ptr<WorkQueue> queue,
                                   Deliveries& deliveries, Engine::Clock now = &Date::now);

// An engine on a virtual queue, started (watching or not) and run until the queue is idle: the first step
// of most tests.
// `auto& [out, queue, engine] = started;` names its parts.
struct StartedEngine {
    explicit StartedEngine(const EngineConfig& config, bool watch = false, Engine::Clock now = &Date::now);
    Deliveries out;
    std::shared_ptr<VirtualQueue> queue;
    std::unique_ptr<Engine> engine;
};

const ShelfItem* findItem(const Snapshot& snapshot, const std::function<bool(const ShelfItem&)>& test);

// Transcript lines.
QByteArray promptLine(const QString& session, const QString& promptID, const QString& text, Date at,
                      const QString& cwd);
// A prompt typed while the agent worked, as the attachment line the agent writes for it.
QByteArray queuedPromptLine(const QString& session, const QString& uuid, const QString& text, Date at,
                            const QString& cwd);
QByteArray imageResultLine(const QString& session, const QString& toolID, const QByteArray& png, Date at,
                           const QString& cwd);

// The ingest log's lines while alive, counted by how they begin ("added", "rejected" …).
class IngestLog {
public:
    IngestLog()
    {
        Log::setSink([this](Log::Category category, Log::Level, const QString& message) {
            if (category != Log::Category::ingest) return;
            std::lock_guard lock(mutex_);
            lines_.append(message);
        });
    }
    ~IngestLog() { Log::setSink({}); }
    int count(const QString& prefix)
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const QString& line : lines_)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    std::mutex mutex_;
    QStringList lines_;
};

}  // namespace vireko::test
