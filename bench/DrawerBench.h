// The real drawer for the drawer benchmarks: a private home whose store thumbnails are written up front, the
// real shelf model adapter fed a generated snapshot, and one display's ShelfView on an offscreen canvas with
// the real arrangements bound to that model, opened and scrolled frame by frame on a manual clock.
#pragma once

#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "tests/support/views/DrawerFixture.h"
#include "tests/support/views/ManualTimeline.h"
#include "app/drawer/ShelfView.h"
#include "app/items/QtItemPorts.h"
#include "app/items/ShelfArrangements.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/items/Thumbnailer.h"
#include "core/motion/Motion.h"
#include "tests/support/MemorySettings.h"
#include "tests/support/ShelfSnapshots.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace vireko::bench {

// CPU seconds of this thread: what a frame costs without the time other processes take the core away.
inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds of the whole process, every thread (the thumbnail decoders too).
inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A home with a store of `items` items in `sessions` sessions whose stored thumbnails exist, and the shelf
// model over it with the drawer of the fixture display open.
class DrawerHome {
public:
    DrawerHome(int items, int sessions, LayoutChoice choice)
        : adapter_(settings_,
                   {{"HOME", dir_.path()},
                    {"VIREKO_SUPPORT_DIR", dir_.path() + QStringLiteral("/support")},
                    {"VIREKO_CLAUDE_HOME", dir_.path() + QStringLiteral("/claude")},
                    {"VIREKO_SCRATCH_ROOT", dir_.path() + QStringLiteral("/scratch")}},
                   1.0, qtItemPorts())
    {
        snapshot_ = test::shelfSnapshot({.sessions = sessions, .items = items});
        writeThumbnails();
        ShelfModel& model = adapter_.model();
        Preferences prefs = settings_.prefs();
        prefs.layout = choice;
        model.applyPreferences(prefs, settings_.prefs());
        model.setLayouts({{DrawerFixture::display, layout_}});
        model.apply(snapshot_);
    }

    ShelfModelAdapter& adapter() { return adapter_; }
    ShelfModel& model() { return adapter_.model(); }
    const DisplayLayout& layout() const { return layout_; }
    const Snapshot& snapshot() const { return snapshot_; }
    bool ready() const { return ready_; }
    // What the program has done by its first open that this home's drawer does not do itself: the engine's
    // first pass has started libvips, with its loaders (one stored thumbnail is decoded and kept nowhere, so
    // the open still decodes every picture it shows).
    void startUp()
    {
        if (snapshot_.items.isEmpty()) return;
        const ShelfItem& item = snapshot_.items.front();
        Thumbnailer::shared().load({item, adapter_.model().thumbPath(item.id), 224});
    }
    // Lets the thumbnail loads that were started finish and hands their pictures to the tiles.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            Thumbnailer::shared().waitForDone();
            QCoreApplication::processEvents();
        }
    }

private:
    // Twenty pictures at the store's thumbnail size, copied under every item's name; JPEGs of the quality the
    // engine writes its thumbnails in.
    void writeThumbnails()
    {
        std::vector<QByteArray> pictures;
        for (int i = 0; i < 20; ++i) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            DrawerFixture::thumbnail(i, QSize(360, 270)).save(&buffer, "JPG", 80);
            pictures.push_back(bytes);
        }
        ready_ = true;
        for (qsizetype i = 0; i < snapshot_.items.size(); ++i) {
            const QString path = adapter_.model().thumbPath(snapshot_.items[i].id);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ready_ = ready_ && file.open(QIODevice::WriteOnly) &&
                     file.write(pictures[std::size_t(i) % pictures.size()]) > 0;
        }
    }

    QTemporaryDir dir_;
    MemorySettings settings_;
    ShelfModelAdapter adapter_;
    Snapshot snapshot_;
    DisplayLayout layout_ = DrawerFixture::notch();
    bool ready_ = false;
};

// One display's shelf on an offscreen canvas of the panel's size, its drawer content made by the real
// arrangements.
class DrawerStage {
public:
    DrawerStage(DrawerHome& home, LayoutChoice choice) : home_(home), canvas_(time_)
    {
        const Rect panel = home.layout().panelFrame();
        canvas_.resize(int(panel.width()), int(panel.height()));
        ShelfViewHooks hooks;
        hooks.content.arrangement =
            shelfArrangements(home.adapter(), DrawerFixture::display, [] { return Date(802008000.0); });
        view_ = &canvas_.root().add<ShelfView>(canvas_.driver(), DrawerFixture::display, hooks);
        closed_ = DrawerFixture::closed(home.layout());
        closed_.layoutChoice = choice;
        closed_.groupsEmpty = false;
        view_->apply(closed_);
    }

    Canvas& canvas() { return canvas_; }
    ManualTimeline& time() { return time_; }
    ShelfView& view() { return *view_; }

    // The pointer has come onto the hot zone: the model warms the display's drawer, whose content is built
    // while it stays closed for the hover dwell.
    void warm()
    {
        home_.model().warmDrawer(DrawerFixture::display);
        ShelfViewInput in = closed_;
        in.drawerBuilt = true;
        view_->apply(in);
    }
    // The frames of the default hover dwell (120 ms) between the warm and the open.
    static constexpr int dwellFrames = 7;
    // The model's drawer opens on this display and the view grows it under the open animation.
    void open()
    {
        home_.model().drawerChanged(DrawerFixture::display);
        ShelfViewInput in = closed_;
        in.openScreen = DrawerFixture::display;
        in.drawerBuilt = true;
        AnimationScope scope(Motion::open(home_.layout().style()));
        view_->apply(in);
    }
    void close()
    {
        {
            AnimationScope scope(Motion::close(home_.layout().style()));
            view_->apply(closed_);
        }
        home_.model().drawerChanged(std::nullopt);
    }
    bool moving() { return view_->drawer().progress.isMoving(); }
    // A point well inside the drawer's content, where the arrangement scrolls.
    QPointF contentPoint()
    {
        const QRectF r = view_->contentHost().canvasRect();
        return QPointF(r.left() + 0.7 * r.width(), r.top() + 0.6 * r.height());
    }

private:
    DrawerHome& home_;
    ManualTimeline time_;
    Canvas canvas_;
    ShelfView* view_ = nullptr;
    ShelfViewInput closed_;
};

}  // namespace vireko::bench
