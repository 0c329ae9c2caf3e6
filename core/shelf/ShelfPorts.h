// The shelf model's ways out into the world: the engine, time, the preview and compare windows, tooltips,
// drag-out, item frames on screen, the pointer, the desktop, the clipboard and animations. The application
// implements them on Qt and X11; tests implement them with fakes.
#pragma once

#include "core/compare/CompareEntry.h"
#include "core/display/Geometry.h"
#include "core/display/ShelfKey.h"
#include "core/engine/EngineConfig.h"
#include "core/model/Preferences.h"
#include "core/model/IdSet.h"
#include "core/model/ShelfItem.h"
#include "core/motion/Animation.h"
#include "core/store/Snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vireko {

// The capture engine as the shelf model drives it. Callbacks arrive on the model's thread, and none arrives
// once stop() has returned.
class EnginePort {
public:
    using SnapshotHandler = std::function<void(const Snapshot&)>;
    using FoundHandler = std::function<void(bool)>;

    virtual ~EnginePort() = default;

    // Before start().
    virtual void setHandlers(SnapshotHandler onSnapshot, FoundHandler onClaudeFound) = 0;
    virtual void start(bool watch) = 0;
    // Synchronous: queued work finishes, the store is written, no callback follows.
    virtual void stop() = 0;
    virtual void update(const EngineConfig& config) = 0;

    virtual void hide(const QStringList& ids) = 0;
    virtual void unhide(const QStringList& ids) = 0;
    virtual void deleteItems(const QStringList& ids) = 0;
    virtual void deleteAll(const IdSet& sparing) = 0;
    virtual void markSeen(const QStringList& ids) = 0;

    // The item's thumbnail file in this engine's store; the file may be missing.
    virtual QString thumbPath(const QString& id) const = 0;
    // The store's folder of copied item files.
    virtual QString itemsDir() const = 0;
};

// Makes an engine (not started) for a configuration; the model calls it at construction and at each restart.
using EngineFactory = std::function<std::unique_ptr<EnginePort>(const EngineConfig&)>;

// Seconds since system start.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// One-shot work on the model's thread. Work that is cancelled, or whose id has run, never runs (again).
class Scheduler {
public:
    using Id = std::uint64_t;  // 0 is never used
    virtual ~Scheduler() = default;
    virtual Id after(double seconds, std::function<void()> work) = 0;
    virtual void cancel(Id id) = 0;
    // As soon as the current work is done.
    virtual void post(std::function<void()> work) = 0;
};

// Where an item view sits on screen; the thumbnail views feed it.
using FrameSource = std::function<std::optional<Rect>()>;

// The quick preview window.
class PreviewPort {
public:
    virtual ~PreviewPort() = default;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Shows `file` under `title` on `display` (the first screen when none), growing out of `source`, with
    // the thumbnail at `thumbPath` as the transition picture when it can be read.
    virtual void show(const QUrl& file, const QString& title, std::optional<std::uint32_t> display,
                      FrameSource source, const QString& thumbPath) = 0;
};

// The compare viewer of an image's versions.
class ComparePort {
public:
    virtual ~ComparePort() = default;
    // Presented and visible.
    virtual bool isOpen() const = 0;
    // Visible, also while it fades out after a close.
    virtual bool isPanelVisible() const = 0;
    virtual void close() = 0;
    // A key while open: steps, cycles the mode or closes.
    virtual void handle(ShelfKey key) = 0;
    virtual std::optional<CompareEntry> shownEntry() const = 0;
    // Newest (the last entry) first; `drawer` is the open drawer's frame to keep clear of, `placeholder` the
    // thumbnail shown while the newest version decodes.
    virtual void open(const QList<CompareEntry>& entries, const QString& title, FrameSource source,
                      std::optional<Rect> drawer, std::optional<std::uint32_t> display,
                      const QString& placeholder) = 0;
    // Only while open: new entries, keeping the shown version (or the newest when it was shown).
    virtual void update(const QString& title, const QList<CompareEntry>& entries) = 0;
};

// The tooltips of every display. They ask ShelfModel::tipsMayShow() before showing one.
class TipsPort {
public:
    virtual ~TipsPort() = default;
    // Re-evaluates the shown tip: hidden when its label went away, else the one under the pointer.
    virtual void refresh() = 0;
    // Hides any tip at once.
    virtual void reset() = 0;
};

// Dragging an item out of the shelf into another application. The view tells the model when the drag ends
// (ShelfModel::dragOutEnded()).
class DragOutPort {
public:
    virtual ~DragOutPort() = default;
    virtual bool isActive() const = 0;
    // Whether a drag started (not while one runs, nor without a press to start it from); `viewSize` is the
    // dragged view's size in points, for the drag picture.
    virtual bool begin(const ShelfItem& item, const QString& itemsDir, Size viewSize) = 0;
};

// The item views on screen, by item id; the thumbnails register themselves with the implementation.
class AnchorPort {
public:
    virtual ~AnchorPort() = default;
    // The screen frame of the first live view of the item on the display.
    virtual std::optional<Rect> frame(const QString& id, std::uint32_t display) const = 0;
    // The first of `ids` with a view on the display whose visible part contains `point` (screen coordinates).
    virtual std::optional<QString> hit(const IdSet& ids, std::uint32_t display,
                                       Point point) const = 0;
};

class PointerPort {
public:
    virtual ~PointerPort() = default;
    // The pointer in screen coordinates.
    virtual Point position() const = 0;
};

// The desktop's file and address hand-offs.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens an address in its default application; false when nothing took it. `name` is how the user knows
    // it (the item's title), for what they are told when it cannot be opened.
    virtual bool open(const QUrl& url, const QString& name) = 0;
    // Shows the file selected in the file manager.
    virtual void reveal(const QString& path) = 0;
    // Moves the files to the desktop's trash, away from the caller's thread; failures are only logged.
    virtual void trash(const QStringList& paths) = 0;
    virtual bool exists(const QString& path) const = 0;
    virtual bool isReadableFile(const QString& path) const = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    // False (the clipboard untouched) when the file is no readable image.
    virtual bool setImage(const QString& path) = 0;
};

// Runs a change of published values with the animation it asks for (Animation::none(): no animation).
class Animator {
public:
    virtual ~Animator() = default;
    virtual void animate(const Animation& animation, const std::function<void()>& change) = 0;
};

// Where the preferences live: the model reads them and writes a changed copy back (the sidebar width).
class SettingsPort {
public:
    virtual ~SettingsPort() = default;
    virtual Preferences prefs() const = 0;
    virtual void setPrefs(const Preferences& prefs) = 0;
};

// Everything a shelf model is made with. Pointers are borrowed and must outlive the model.
struct ShelfPorts {
    EngineFactory makeEngine;
    Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    PreviewPort* preview = nullptr;
    ComparePort* compare = nullptr;
    TipsPort* tips = nullptr;
    DragOutPort* dragOut = nullptr;
    AnchorPort* anchors = nullptr;
    PointerPort* pointer = nullptr;
    Workspace* workspace = nullptr;
    Clipboard* clipboard = nullptr;
    Animator* animator = nullptr;
    SettingsPort* settings = nullptr;
};

}  // namespace vireko
