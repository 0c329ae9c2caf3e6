/*
 * Runs scheduled work on a manual clock, builds a shelf model on fake ports, and turns short item
 * codes into snapshots. The harness hands the model pointers to its own fakes, starts the engine
 * and empties the call log, so a test sees only the calls it causes. From there a test delivers a
 * snapshot, opens the drawer and acts, then reads what the fakes recorded.
 */
#include "tests/core/shelf/ShelfModelFakes.h"

namespace vireko::test {

void ManualScheduler::advance(double seconds)
{
    const double end = clock_.now_ + seconds;
    for (;;) {
        auto next = pending_.end();
        // The strict comparison lets the earliest due work win and, on a tie, the one scheduled
        // first.
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->second.due <= end + 1e-9 && (next == pending_.end() || it->second.due < next->second.due))
                next = it;
        if (next == pending_.end()) break;
        clock_.now_ = std::max(clock_.now_, next->second.due);
        // Taken out before it runs, since the work may schedule or cancel other work; anything new
        // that is due by the end also runs in this advance.
        const std::function<void()> run = std::move(next->second.run);
        pending_.erase(next);
        run();
    }
    clock_.now_ = end;
}

Harness::Harness(Preferences prefs, double scale, Env::Environment env)
{
    settings.value = std::move(prefs);
    ShelfPorts ports;
    ports.makeEngine = [this](const EngineConfig& config) -> std::unique_ptr<EnginePort> {
        auto engine = std::make_unique<FakeEngine>(log, config);
        engines.push_back(engine.get());
        return engine;
    };
    ports.clock = &clock;
    ports.scheduler = &scheduler;
    ports.preview = &preview;
    ports.compare = &compare;
    ports.tips = &tips;
    ports.dragOut = &dragOut;
    ports.anchors = &anchors;
    ports.pointer = &pointer;
    ports.workspace = &workspace;
    ports.clipboard = &clipboard;
    ports.animator = &animator;
    ports.settings = &settings;
    if (!env.contains("HOME")) env.insert("HOME", "/home/tester");
    model = std::make_unique<ShelfModel>(ports, env, scale);
    model->onChange = [this](ShelfModel::Field field) { ++counts[int(field)]; };
    model->startEngine();
    takeCalls();
}

QStringList Harness::takeCalls()
{
    QStringList calls = log.calls;
    log.calls.clear();
    return calls;
}

void Harness::openWith(const QStringList& ids, std::uint32_t display)
{
    model->drawerChanged(display);
    model->setVisible(IdSet(ids.begin(), ids.end()), "strip", display);
}

}  // namespace vireko::test

#include "tests/core/shelf/ShelfFixtures.h"

namespace vireko::test {

namespace {

ShelfItem itemFromCode(QString code, double at)
{
    const bool seen = code.endsWith('.');
    // The dot goes first, so "d@s2." is a seen item of s2.
    if (seen) code.chop(1);
    QString sessionID = "s1";
    if (const qsizetype mark = code.indexOf('@'); mark >= 0) {
        sessionID = code.mid(mark + 1);
        code = code.left(mark);
    }
    ShelfItem made = item(code, sessionID, at);
    made.fileURL = QUrl::fromLocalFile("/store/" + code + ".png");
    if (seen) made.seenAt = Date(at + 1);
    return made;
}

}  // namespace

Snapshot shelf(const QStringList& codes, const QStringList& hidden)
{
    Snapshot snapshot;
    // Times rise by 10 per code, the first being 20, and run on into the hidden ones. Prepending
    // keeps items newest first; hidden keeps code order.
    double at = 10;
    for (const QString& code : codes)
        snapshot.items.prepend(itemFromCode(code, at += 10));
    for (const QString& code : hidden)
        snapshot.hidden.append(itemFromCode(code, at += 10));
    snapshot.sessions = {session("s2", QString("/p/beta"), 200), session("s1", QString("/p/alpha"), 100)};
    return snapshot;
}

}  // namespace vireko::test
