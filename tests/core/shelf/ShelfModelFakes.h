// Fakes of the shelf model's ports, a manual clock and scheduler, and a harness that builds a model on them.
#pragma once

#include "core/shelf/ShelfModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace vireko::test {

// Every call the model made on its engines, as "name args" lines, engines numbered from 1.
struct EngineLog {
    QStringList calls;
    int made = 0;
};

class FakeEngine final : public EnginePort {
public:
    FakeEngine(EngineLog& log, EngineConfig config)
        : log_(log), number_(++log.made), config_(std::move(config))
    {
    }

    // Delivers as the real engine would on the model's thread; nothing once stopped.
    void deliver(const Snapshot& snapshot)
    {
        if (!stopped_ && onSnapshot_) onSnapshot_(snapshot);
    }
    void found(bool value)
    {
        if (!stopped_ && onFound_) onFound_(value);
    }
    const EngineConfig& config() const { return config_; }

    void setHandlers(SnapshotHandler s, FoundHandler f) override
    {
        onSnapshot_ = std::move(s);
        onFound_ = std::move(f);
    }
    void start(bool watch) override { note(watch ? "start watch" : "start"); }
    void stop() override
    {
        stopped_ = true;
        note("stop");
    }
    void update(const EngineConfig& config) override
    {
        config_ = config;
        note("update");
    }
    void hide(const QStringList& ids) override { note("hide " + ids.join(',')); }
    void unhide(const QStringList& ids) override { note("unhide " + ids.join(',')); }
    void deleteItems(const QStringList& ids) override { note("delete " + sorted(ids)); }
    void deleteAll(const IdSet& sparing) override
    {
        note("deleteAll sparing " + QStringList(sparing.begin(), sparing.end()).join(','));
    }
    void markSeen(const QStringList& ids) override { note("markSeen " + ids.join(',')); }
    QString thumbPath(const QString& id) const override
    {
        return "/store" + QString::number(number_) + "/thumbs/" + id + ".jpg";
    }
    QString itemsDir() const override { return "/store" + QString::number(number_) + "/items"; }

private:
    static QString sorted(QStringList ids)
    {
        ids.sort();
        return ids.join(',');
    }
    void note(const QString& call) { log_.calls.append(QString::number(number_) + ": " + call); }

    EngineLog& log_;
    int number_;
    EngineConfig config_;
    SnapshotHandler onSnapshot_;
    FoundHandler onFound_;
    bool stopped_ = false;
};

class ManualClock final : public Clock {
public:
    double now() const override { return now_; }
    double now_ = 1000;
};

// Runs work only when the test moves time on; posted work runs at the next advance.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}
    Id after(double seconds, std::function<void()> work) override
    {
        const Id id = next_++;
        pending_[id] = {clock_.now_ + seconds, std::move(work)};
        return id;
    }
    void cancel(Id id) override { pending_.erase(id); }
    void post(std::function<void()> work) override { after(0, std::move(work)); }
    // Moves time forward, running each piece of work at its own time, earliest first.
    void advance(double seconds);
    std::size_t pending() const { return pending_.size(); }

private:
    struct Work {
        double due;
        std::function<void()> run;
    };
    ManualClock& clock_;
    std::map<Id, Work> pending_;
    Id next_ = 1;
};

class FakePreview final : public PreviewPort {
public:
    bool isOpen() const override { return open; }
    void close() override
    {
        if (open) calls.append("close");
        open = false;
    }
    void show(const QUrl& file, const QString& title, std::optional<std::uint32_t>, FrameSource source,
              const QString& thumb) override
    {
        open = true;
        calls.append("show " + file.toString() + " " + title);
        lastSource = std::move(source);
        lastThumb = thumb;
    }
    bool open = false;
    QStringList calls;
    FrameSource lastSource;
    QString lastThumb;
};

class FakeCompare final : public ComparePort {
public:
    bool isOpen() const override { return shown_; }
    bool isPanelVisible() const override { return visible; }
    void close() override
    {
        if (shown_) calls.append("close");
        shown_ = false;
    }
    void handle(ShelfKey key) override
    {
        calls.append("key " + QString::number(int(key)));
        if (key == ShelfKey::escape || key == ShelfKey::space || key == ShelfKey::compare) shown_ = false;
    }
    std::optional<CompareEntry> shownEntry() const override { return shown; }
    // Opens the viewer as if the user had.
    void present() { shown_ = visible = true; }
    void open(const QList<CompareEntry>& list, const QString& title, FrameSource, std::optional<Rect>,
              std::optional<std::uint32_t>, const QString&) override
    {
        shown_ = visible = true;
        entries = list;
        calls.append("open " + title);
    }
    void update(const QString& title, const QList<CompareEntry>& list) override
    {
        entries = list;
        calls.append("update " + title);
    }
    bool shown_ = false;
    bool visible = false;
    std::optional<CompareEntry> shown;
    QList<CompareEntry> entries;
    QStringList calls;
};

class FakeTips final : public TipsPort {
public:
    void refresh() override { ++refreshes; }
    void reset() override { ++resets; }
    int refreshes = 0;
    int resets = 0;
};

class FakeDragOut final : public DragOutPort {
public:
    bool isActive() const override { return active; }
    bool begin(const ShelfItem& item, const QString& itemsDir, Size) override
    {
        began.append(item.id + " " + itemsDir);
        active = startable;
        return startable;
    }
    bool active = false;
    bool startable = true;
    QStringList began;
};

// Item frames per display; a hit is the first id (in id order) whose frame contains the point.
class FakeAnchors final : public AnchorPort {
public:
    std::optional<Rect> frame(const QString& id, std::uint32_t display) const override
    {
        const auto it = frames.find({display, id});
        if (it == frames.end()) return std::nullopt;
        return it->second;
    }
    std::optional<QString> hit(const IdSet& ids, std::uint32_t display, Point p) const override
    {
        for (const QString& id : ids)
            if (const auto f = frame(id, display); f && f->contains(p)) return id;
        return std::nullopt;
    }
    std::map<std::pair<std::uint32_t, QString>, Rect> frames;
};

class FakePointer final : public PointerPort {
public:
    Point position() const override { return at; }
    Point at{10, 10};
};

class FakeWorkspace final : public Workspace {
public:
    bool open(const QUrl& url, const QString&) override
    {
        opened.append(url.toString());
        return true;
    }
    void reveal(const QString& path) override { revealed.append(path); }
    void trash(const QStringList& paths) override { trashed.append(paths); }
    bool exists(const QString& path) const override { return existing.contains(path); }
    bool isReadableFile(const QString& path) const override { return readable.contains(path); }
    QStringList opened, revealed, trashed;
    IdSet existing, readable;
};

class FakeClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { contents = "text " + text; }
    bool setImage(const QString& path) override
    {
        if (!images.contains(path)) return false;
        contents = "image " + path;
        return true;
    }
    QString contents;
    IdSet images;  // the paths that hold readable images
};

class RecordingAnimator final : public Animator {
public:
    void animate(const Animation& animation, const std::function<void()>& change) override
    {
        asked.push_back(animation);
        change();
    }
    std::vector<Animation> asked;
};

class FakeSettings final : public SettingsPort {
public:
    Preferences prefs() const override { return value; }
    void setPrefs(const Preferences& prefs) override
    {
        value = prefs;
        ++writes;
    }
    Preferences value;
    int writes = 0;
};

// A model on fakes, with every published change counted by field.
struct Harness {
    explicit Harness(Preferences prefs = {}, double scale = 1.0, Env::Environment env = {});

    FakeEngine& engine() { return *engines.back(); }
    // Delivers a snapshot from the current engine.
    void deliver(const Snapshot& snapshot) { engine().deliver(snapshot); }
    int changes(ShelfModel::Field field) const { return counts.value(int(field)); }
    void resetChanges() { counts.clear(); }
    // The engine calls since the last look, dropping them from the log.
    QStringList takeCalls();
    // Opens the drawer on display 1 and reports `ids` as visible there.
    void openWith(const QStringList& ids, std::uint32_t display = 1);

    EngineLog log;
    std::vector<FakeEngine*> engines;  // owned by the model, alive until replaced
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakePreview preview;
    FakeCompare compare;
    FakeTips tips;
    FakeDragOut dragOut;
    FakeAnchors anchors;
    FakePointer pointer;
    FakeWorkspace workspace;
    FakeClipboard clipboard;
    RecordingAnimator animator;
    FakeSettings settings;
    QHash<int, int> counts;
    std::unique_ptr<ShelfModel> model;
};

}  // namespace vireko::test

namespace vireko::test {

// A snapshot of images stored at /store/<id>.png, one item per code: "id" (session s1, project alpha),
// "id@s2" (session s2, project beta), a trailing "." for a seen item; later codes are newer. The codes under
// `hidden` go to the hidden list.
Snapshot shelf(const QStringList& codes, const QStringList& hidden = {});

}  // namespace vireko::test
