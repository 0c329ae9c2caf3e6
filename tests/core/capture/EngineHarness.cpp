/*
 * Builds a throwaway folder tree for an engine, collects what the engine reports, and composes the
 * transcript lines that tests feed it. A test makes an AgentHome, passes its config() to
 * makeEngine or StartedEngine, and reads the results from the Deliveries object that the engine's
 * two callbacks fill. Those callbacks hold a plain reference, so the Deliveries has to outlive the
 * engine's last report. One mutex guards its lists, because with a ThreadQueue the reports arrive
 * on another thread than the test's.
 */
#include "tests/core/capture/EngineHarness.h"

#include "core/model/VirekoPaths.h"

#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <chrono>

using namespace Qt::StringLiterals;

namespace vireko::test {

AgentHome::AgentHome()
{
    // The other paths are built on this resolved root, so a test can compare an item's sourcePath
    // with a string it put together from root.
    root = VirekoPaths::canonicalPath(dir.path());
    claude = root + u"/claude"_s;
    projects = claude + u"/projects"_s;
    scratch = root + u"/scratch"_s;
    support = root + u"/support"_s;
    chrome = root + u"/tmp"_s;
    watched = root + u"/watched"_s;
    // mkpath makes missing parents as well, so claude comes into being with projects.
    for (const QString& folder : {projects, scratch, support, chrome, watched})
        QDir().mkpath(folder);
    ::chmod(QFile::encodeName(scratch).constData(), 0700);
}

EngineConfig AgentHome::config() const
{
    EngineConfig config(VirekoPaths{claude, scratch, support, chrome}, 30, {}, 500);
    config.watchedFolders = {watched};
    return config;
}

QString AgentHome::scratchpad(const QString& slug, const QString& session) const
{
    return scratch + u'/' + slug + u'/' + session + u"/scratchpad"_s;
}

QString AgentHome::transcript(const QString& slug, const QString& session) const
{
    return projects + u'/' + slug + u'/' + session + u".jsonl"_s;
}

void Deliveries::snapshot(const Snapshot& s)
{
    std::lock_guard lock(mutex_);
    snapshots_.push_back(s);
    changed_.notify_all();
}

void Deliveries::found(bool f)
{
    std::lock_guard lock(mutex_);
    founds_.push_back(f);
    changed_.notify_all();
}

bool Deliveries::waitFor(const std::function<bool(const Snapshot&)>& test, double timeout)
{
    std::unique_lock lock(mutex_);
    // The condition looks at the newest snapshot alone: one that matched but was replaced before
    // this thread woke is missed. It runs with the mutex held, so `test` must not call back into
    // this object.
    return changed_.wait_for(lock, std::chrono::duration<double>(timeout),
                             [&] { return !snapshots_.empty() && test(snapshots_.back()); });
}

int Deliveries::snapshotCount()
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(snapshots_.size());
}

std::optional<Snapshot> Deliveries::latest()
{
    std::lock_guard lock(mutex_);
    if (snapshots_.empty()) return std::nullopt;
    // Returned as a copy, because a reference into the vector could dangle as soon as the next
    // snapshot makes it grow.
    return snapshots_.back();
}

std::vector<bool> Deliveries::founds()
{
    std::lock_guard lock(mutex_);
    return founds_;
}

std::unique_ptr<Engine> makeEngine(const EngineConfig& config, std::shared_ptr<WorkQueue> queue,
                                   Deliveries& deliveries, Engine::Clock now)
{
    // The third argument runs each piece of work where it is handed over, so callbacks need no
    // event loop and stay on the delivering thread.
    auto engine = std::make_unique<Engine>(
        config, std::move(queue), [](std::function<void()> work) { work(); }, std::move(now));
    engine->setOnSnapshot([&deliveries](const Snapshot& s) { deliveries.snapshot(s); });
    engine->setOnClaudeFound([&deliveries](bool f) { deliveries.found(f); });
    return engine;
}

// Members are built in the order out, queue, engine and destroyed in reverse, so the engine goes
// while the Deliveries it reports to still exists.
StartedEngine::StartedEngine(const EngineConfig& config, bool watch, Engine::Clock now)
    : queue(std::make_shared<VirtualQueue>()), engine(makeEngine(config, queue, out, std::move(now)))
{
    engine->start(watch);
    queue->runUntilIdle();
}

// The result points into `snapshot`, so it is valid only as long as that object; null when nothing
// matches.
const ShelfItem* findItem(const Snapshot& snapshot, const std::function<bool(const ShelfItem&)>& test)
{
    for (const ShelfItem& item : snapshot.items)
        if (test(item)) return &item;
    return nullptr;
}

namespace {

QString stamp(Date at)
{
    return at.toDateTime().toString(Qt::ISODateWithMs);
}

}  // namespace

// `text` goes into the JSON as it is, so the caller escapes quotes, backslashes and line breaks.
// The one arg() call fills all markers at once, so a %1 inside the text is not replaced.
QByteArray promptLine(const QString& session, const QString& promptID, const QString& text, Date at,
                      const QString& cwd)
{
    return (u"{\"type\":\"user\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"gitBranch\":\"main\",\"promptId\":\"%"
            u"3\","
            "\"uuid\":\"u-%3\",\"timestamp\":\"%4\",\"message\":{\"role\":\"user\",\"content\":\"%5\"}}\n"_s)
        .arg(session, cwd, promptID, stamp(at), text)
        .toUtf8();
}

QByteArray queuedPromptLine(const QString& session, const QString& uuid, const QString& text, Date at,
                            const QString& cwd)
{
    return (u"{\"type\":\"attachment\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"uuid\":\"%3\",\"timestamp\":"
            u"\"%4\",\"attachment\":{\"type\":\"queued_command\",\"prompt\":\"%5\",\"commandMode\":"
            u"\"prompt\",\"origin\":{\"kind\":\"human\"}}}\n"_s)
        .arg(session, cwd, uuid, stamp(at), text)
        .toUtf8();
}

// The line names no prompt: which one the image belongs to follows from its place after a prompt
// line. A test finds the image again as toolID followed by #0.
QByteArray imageResultLine(const QString& session, const QString& toolID, const QByteArray& png, Date at,
                           const QString& cwd)
{
    return (u"{\"type\":\"user\",\"sessionId\":\"%1\",\"cwd\":\"%2\",\"timestamp\":\"%3\",\"message\":{"
            u"\"role\":"
            "\"user\",\"content\":[{\"tool_use_id\":\"%4\",\"type\":\"tool_result\",\"content\":[{\"type\":"
            "\"image\",\"source\":{\"type\":\"base64\",\"media_type\":\"image/png\",\"data\":\"%5\"}}]}]},"
            "\"toolUseResult\":{\"type\":\"image\"}}\n"_s)
        .arg(session, cwd, stamp(at), toolID, QString::fromLatin1(png.toBase64()))
        .toUtf8();
}

}  // namespace vireko::test
