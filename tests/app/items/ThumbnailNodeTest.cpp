// The tile node's input (press threshold, clicks, drag-out, hover), its picture from the loader, its screen
// anchors and the resize cursor area.
#include "app/canvas/Canvas.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "app/items/ItemAnchors.h"
#include "app/items/ItemHost.h"
#include "app/items/ResizeCursorArea.h"
#include "app/items/ThumbnailNode.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// Drives tiles on a canvas with scripted pointer events and a clock moved by hand, then reads what
// reached the recording host, the shared drag lift, the anchor registry or the cursor tracker.
// Apart from the fade and resize cursor cases, each test builds a Fixture, whose tile() adds a
// node to the canvas root and gives it a frame. Pointer positions are in canvas units, so with the
// default frame at (10, 10) a press at (50, 50) lands at (40, 40) inside the tile.
// DragLift::shared() lives on between tests, so the cases that set its pending or lifted item
// reset it at the end.
class RecordingHost final : public ItemHost {
public:
    void click(const ShelfItem& item, int count) override { clicks.append({item.id, count}); }
    void compareTapped(const ShelfItem& item) override { compares.append(item.id); }
    bool isDraggingOut() const override { return dragging; }
    void beginDragOut(const ShelfItem& item, Size) override
    {
        dragOuts.append(item.id);
        // With startsDrag false the request is recorded but isDraggingOut() stays false, which is
        // how a test plays a refused drag. Nothing here clears the flag on release, so an accepted
        // drag lasts as long as the host.
        dragging = startsDrag;
    }
    std::optional<QString> hoveredItemID() const override { return hovered; }
    void setHoveredItem(std::optional<ShelfItem> item) override
    {
        hovered = item ? std::optional(item->id) : std::nullopt;
    }
    QString thumbPath(const QString&) const override { return {}; }
    std::optional<std::uint32_t> openScreen() const override { return open; }
    void appeared(const QString& id, std::uint32_t) override { seen.append(u"+"_s + id); }
    void disappeared(const QString& id, std::uint32_t) override { seen.append(u"-"_s + id); }
    void perform(ItemAction, const ShelfItem&) override {}

    QList<QPair<QString, int>> clicks;
    // Appearances and disappearances share the list seen, told apart by a + or - prefix, so one
    // comparison checks their order as well as their number.
    QStringList compares, dragOuts, seen;
    std::optional<QString> hovered;
    // Empty means that no drawer is open on any display.
    std::optional<std::uint32_t> open;
    bool dragging = false;
    bool startsDrag = true;
};

// Each source fails, so with this loader a tile can get a picture only from what a test put in the
// cache.
class NoProviders final : public ThumbnailProviders {
public:
    std::optional<ImageProbe::Image> decode(const QString&, qint64, qint64) override { return std::nullopt; }
    std::optional<ImageProbe::Image> external(const QString&, qint64) override { return std::nullopt; }
    bool writeBack(const ImageProbe::Image&, const QString&) override { return false; }
};

// Every file decodes to a small white picture.
class WhitePictures final : public ThumbnailProviders {
public:
    std::optional<ImageProbe::Image> decode(const QString&, qint64, qint64) override
    {
        // Four bytes for each of 8 × 6 pixels make 192 bytes. All are 0xff, so the picture is
        // white and opaque whatever the channel order.
        return ImageProbe::Image{8, 6, QByteArray(8 * 6 * 4, '\xff')};
    }
    std::optional<ImageProbe::Image> external(const QString&, qint64) override { return std::nullopt; }
    bool writeBack(const ImageProbe::Image&, const QString&) override { return false; }
};

ShelfItem item(const QString& id, ShelfItemKind kind = ShelfItemKind::image, int versions = 1)
{
    ShelfItem made;
    made.id = id;
    made.kind = kind;
    made.title = u"Sketch"_s;
    // The count includes the current file while the list holds only the older ones: 3 gives two
    // default entries, and 1 leaves the list untouched.
    if (versions > 1) made.versions = QList<ItemVersion>(versions - 1);
    return made;
}

}  // namespace

class ThumbnailNodeTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // The tiles outlive nothing they report to: the canvas goes first.
        ManualTimeline timeline{100};
        RecordingHost host;
        Thumbnailer loader{std::make_shared<NoProviders>(), 1};
        // Qt's y-down into a y-up space whose primary screen is 1000 high.
        ItemAnchors anchors{
            [](const QRectF& r) { return Rect(r.x(), 1000 - r.bottom(), r.width(), r.height()); }};
        // Members are destroyed in reverse order, so the canvas, declared last, takes its tiles
        // down while the host, loader and anchors they refer to still exist. Anything new that
        // tiles refer to belongs above this line.
        Canvas canvas{timeline};
        // Wide enough for two tiles side by side: the second one, put at x = 200, ends at 312.
        Fixture() { canvas.resize(400, 200); }
        ThumbnailNode& tile(const QString& id, ThumbnailNode::Options options = {},
                            QPointF at = QPointF(10, 10), ThumbnailNode::TapHandler tap = {})
        {
            auto& node = canvas.root().add<ThumbnailNode>(host, item(id), QSizeF(112, 84), options, tap,
                                                          &loader, &anchors);
            node.setFrame(QRectF(at, QSizeF(112, 84)));
            return node;
        }
    };

private Q_SLOTS:
    // The rows sit on both sides of the limit: travel below 3 canvas units is still a press, and
    // exactly 3 no longer is.
    void pressThreshold_data()
    {
        QTest::addColumn<double>("travel");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("2.9 keeps the press") << 2.9 << true;
        QTest::newRow("3 ends it") << 3.0 << false;
    }
    void pressThreshold()
    {
        QFETCH(double, travel);
        QFETCH(bool, pressed);
        Fixture f;
        ThumbnailNode::Options options;
        // With drag-out off, the move past the limit cannot turn into a drag, so the same press
        // can be followed out and back in.
        options.dragsOut = false;
        auto& node = f.tile(u"a"_s, options);
        f.canvas.pointerPressed(QPointF(50, 50));
        QVERIFY(node.looksPressed());
        f.canvas.pointerMoved(QPointF(50 + travel, 50));
        QCOMPARE(node.looksPressed(), pressed);
        // Losing the pressed look is not final: 51 is 1 unit from the press point, so the look
        // returns even in the row that had lost it.
        f.canvas.pointerMoved(QPointF(51, 50));  // back within reach
        QVERIFY(node.looksPressed());
        f.canvas.pointerReleased(QPointF(51, 50));
        QVERIFY(!node.looksPressed());
        QVERIFY(f.host.dragOuts.isEmpty());  // a tile that does not drag out never asks
    }

    void clicksCountAndTapReplacesThem()
    {
        Fixture f;
        f.tile(u"a"_s);
        // Two clicks at one point, 0.1 s apart on the manual clock, are reported as 1 and then 2.
        // The first is delivered at once and not held back to see whether a second follows.
        for (int i = 0; i < 2; ++i) {
            f.canvas.pointerPressed(QPointF(50, 50));
            f.canvas.pointerReleased(QPointF(50, 50));
            f.timeline.advance(0.1);
        }
        QCOMPARE(f.host.clicks, (QList<QPair<QString, int>>{{u"a"_s, 1}, {u"a"_s, 2}}));
        // The long pause separates the next click from this pair, so the count of 1 expected below
        // does not depend on whether changing tiles restarts the count.
        f.timeline.advance(5);
        QList<int> taps;
        f.tile(u"b"_s, {}, QPointF(200, 10), [&](int count) { taps.append(count); });
        f.canvas.pointerPressed(QPointF(250, 50));
        f.canvas.pointerReleased(QPointF(250, 50));
        QCOMPARE(taps, QList<int>{1});
        // Still the two clicks on a: a tile with its own tap handler reports there and leaves the
        // host out.
        QCOMPARE(f.host.clicks.size(), 2);
    }

    void dragOutStartsOnceAndNoClick()
    {
        Fixture f;
        f.tile(u"a"_s);
        f.canvas.pointerPressed(QPointF(50, 50));
        // Travel of 2 is under the press limit of 3, so the host is not asked yet.
        f.canvas.pointerMoved(QPointF(52, 50));
        QVERIFY(f.host.dragOuts.isEmpty());
        // Clears whatever an earlier test left in the shared lift, so the checks below prove that
        // this move filled it.
        DragLift::shared().pending.reset();
        f.host.startsDrag = false;
        f.canvas.pointerMoved(QPointF(56, 50));
        QCOMPARE(f.host.dragOuts.size(), 1);
        // The lift is filled although the host refused the drag.
        QVERIFY(DragLift::shared().pending);
        QCOMPARE(DragLift::shared().pending->itemID, u"a"_s);
        // The grab point is the press at (50, 50) less the tile's origin (10, 10), not the place
        // where the drag began. The travel up to that place is kept apart as the relative offset:
        // 56 - 50 = 6 across and 0 down.
        QCOMPARE(DragLift::shared().pending->grab, QPointF(40, 40));
        QCOMPARE(DragLift::shared().pending->relative, QSizeF(6, 0));
        // The lifted picture is 32 units larger than the 112 × 84 tile in each direction, and its
        // pixel size is twice that.
        QCOMPARE(DragLift::shared().pending->render().size(), QSize(2 * 144, 2 * 116));
        // Refused: the next move tries again; once running, no more.
        f.host.startsDrag = true;
        f.canvas.pointerMoved(QPointF(60, 50));
        f.canvas.pointerMoved(QPointF(70, 50));
        // One request was refused at x = 56 and one accepted at x = 60; the move to 70 adds none.
        QCOMPARE(f.host.dragOuts.size(), 2);
        f.canvas.pointerReleased(QPointF(70, 50));
        QVERIFY(f.host.clicks.isEmpty());
        // The lift is shared by the whole process, so without this the next test would start with
        // the pending item of this one.
        DragLift::shared().pending.reset();
    }

    void liftDimsTheItemsTiles()
    {
        Fixture f;
        auto& a = f.tile(u"a"_s);
        auto& b = f.tile(u"b"_s, {}, QPointF(200, 10));
        DragLift::shared().setLiftedID(u"a"_s);
        // The clock has not moved since the lift was set, so the tile dims at once and not through
        // an animation.
        QCOMPARE(a.opacity(), DragLift::dimmedOpacity);
        QCOMPARE(b.opacity(), 1.0);
        // Besides checking the way back, this leaves no lifted item behind for later tests.
        DragLift::shared().setLiftedID(std::nullopt);
        QCOMPARE(a.opacity(), 1.0);
    }

    void hoverLeavesTheNewerTile()
    {
        Fixture f;
        auto& a = f.tile(u"a"_s);
        auto& b = f.tile(u"b"_s, {}, QPointF(200, 10));
        a.hoverChanged(true);
        b.hoverChanged(true);
        // The late leave of a arrives after b was entered. A leaving tile may clear the hover only
        // while it still names its own item; otherwise moving between neighbours would lose the
        // hover on the new one.
        a.hoverChanged(false);
        QCOMPARE(f.host.hovered, u"b"_s);
        QCOMPARE(DragLift::shared().hover->itemID, u"b"_s);
        b.hoverChanged(false);
        QVERIFY(!f.host.hovered);
    }

    void versionBadgeComparesInsteadOfClicking()
    {
        Fixture f;
        // Fixture::tile() makes items with a single version, so a tile with a badge has to be
        // added by hand.
        auto& node = f.canvas.root().add<ThumbnailNode>(f.host, item(u"v"_s, ShelfItemKind::image, 3),
                                                        QSizeF(112, 84), ThumbnailNode::Options{},
                                                        ThumbnailNode::TapHandler{}, &f.loader, &f.anchors);
        node.setFrame(QRectF(10, 10, 112, 84));
        QCOMPARE(node.children().size(), std::size_t(1));
        QCOMPARE(node.children().front()->accessibleName(), u"3 versions"_s);
        // The press lies 10 in and 12 down from the tile's corner, on the badge. The badge takes
        // the whole click, so the host gets a comparison and the tile reports no click of its own.
        f.canvas.pointerPressed(QPointF(10 + 10, 10 + 12));
        f.canvas.pointerReleased(QPointF(10 + 10, 10 + 12));
        QCOMPARE(f.host.compares, QStringList{u"v"_s});
        QVERIFY(f.host.clicks.isEmpty());
        // The badge follows the item of a reused node: with one version left, the child is
        // removed.
        node.setItem(item(u"v"_s, ShelfItemKind::image, 1));
        QVERIFY(node.children().empty());
    }

    void pictureFromCacheAndReuse()
    {
        Fixture f;
        const auto picture =
            std::make_shared<const ImageProbe::Image>(ImageProbe::Image{4, 3, QByteArray(4 * 4 * 3, '\xff')});
        // The picture must be in the cache before the tile is made, under the very key the tile
        // asks for, because it is expected right after construction without a turn of the event
        // loop. The 224 in the key is twice the tile's width of 112.
        f.loader.cache().insert(Thumbnailer::key(u"a"_s, 224), picture, 1);
        auto& node = f.tile(u"a"_s);
        QCOMPARE(node.image().size(), QSize(4, 3));
        node.setItem(item(u"b"_s));
        QVERIFY(node.image().isNull());  // never the old item's picture
        // First the loader's work has to end, then the event loop has to hand over any queued
        // result. Without both, the last check could pass merely because a picture had not arrived
        // yet.
        f.loader.waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(node.image().isNull());  // nothing could be made for b
    }

    // A picture that lands fades in only on the display whose drawer is open; elsewhere it is there at once.
    void pictureFadesInOnlyOnTheOpenDrawer_data()
    {
        QTest::addColumn<std::optional<std::uint32_t>>("open");
        QTest::addColumn<bool>("fades");
        // The tile below is put on display 5, so only this row names its own display.
        QTest::newRow("this display open") << std::optional<std::uint32_t>(5) << true;
        QTest::newRow("another display open") << std::optional<std::uint32_t>(6) << false;
        QTest::newRow("no drawer open") << std::optional<std::uint32_t>() << false;
    }
    void pictureFadesInOnlyOnTheOpenDrawer()
    {
        QFETCH(std::optional<std::uint32_t>, open);
        QFETCH(bool, fades);
        ManualTimeline timeline{100};
        RecordingHost host;
        host.open = open;
        Thumbnailer loader{std::make_shared<WhitePictures>(), 1};
        Canvas canvas{timeline};
        canvas.resize(200, 120);
        ThumbnailNode::Options options;
        options.display = 5;
        ShelfItem picture = item(u"p"_s);
        // The file need not exist, since WhitePictures ignores the path it is given.
        picture.fileURL = QUrl::fromLocalFile(u"/nowhere/p.png"_s);
        auto& node = canvas.root().add<ThumbnailNode>(host, picture, QSizeF(112, 84), options, ThumbnailNode::TapHandler{},
                                                      &loader);
        node.setFrame(QRectF(10, 10, 112, 84));
        canvas.render();
        // Loading takes real time while the manual clock stands still, so a fade is still at its
        // very start when the first pixel is read, however long the wait was.
        QTRY_VERIFY_WITH_TIMEOUT(!node.image().isNull(), 30000);
        // The pixel is the middle of the tile: 10 + 112 / 2 = 66 and 10 + 84 / 2 = 52.
        const QRgb first = canvas.render().pixel(66, 52);
        QCOMPARE(canvas.driver().isRunning(), fades);
        // A grey value under 250 means that the white picture is not fully there yet. Without a
        // fade it is white in the first frame and the canvas driver has nothing to run.
        QCOMPARE(qGray(first) < 250, fades);
        // Sixty steps of 1/60 s make one second, enough for the fade to end. Each step needs its
        // own tick, as moving the manual clock alone does not stand in for the driver's frame.
        for (int i = 0; i < 60; ++i) {
            timeline.advance(1.0 / 60);
            canvas.driver().tick();
        }
        QCOMPARE(qGray(canvas.render().pixel(66, 52)), 255);
    }

    void accessibleLabel()
    {
        Fixture f;
        QCOMPARE(f.tile(u"a"_s).accessibleName(), u"Sketch, Image, new"_s);
    }

    void selectedIsReportedToAccessibility()
    {
        Fixture f;
        auto& node = f.tile(u"a"_s);
        // Looks the tile up by its label through the canvas's accessibility interface, so the test
        // sees what an assistive client would. It searches afresh on each call and gives nothing
        // when there is no interface or no match.
        const auto stateOf = [&f]() -> std::optional<QAccessible::State> {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&f.canvas);
            for (int i = 0; face && i < face->childCount(); ++i)
                if (face->child(i)->text(QAccessible::Name) == u"Sketch, Image, new"_s)
                    return face->child(i)->state();
            return std::nullopt;
        };
        // Guards the dereferences below, which need the tile to be found.
        QVERIFY(stateOf());
        QVERIFY(!stateOf()->selected);
        QCOMPARE(node.accessibleRole(), QAccessible::Button);
        node.setSelected(true);
        QVERIFY(stateOf()->selected);
        node.setSelected(false);
        QVERIFY(!stateOf()->selected);
    }

    // A tip is expected when tips are on and the title cannot be read in full on the tile, either
    // because it is not drawn or because it is cut. A short drawn title therefore gives none, and
    // with tips off even a cut title stays without.
    void tipOfTheTile_data()
    {
        QTest::addColumn<bool>("showsTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("showsTip");
        QTest::addColumn<bool>("shown");
        const QString longTitle = u"Landing page hero with the new gradient, second pass.png"_s;
        QTest::newRow("title drawn whole") << true << u"Sketch.png"_s << true << false;
        QTest::newRow("title drawn and cut") << true << longTitle << true << true;
        QTest::newRow("no title drawn, short") << false << u"Sketch.png"_s << true << true;
        QTest::newRow("no title drawn, tips off") << false << u"Sketch.png"_s << false << false;
        QTest::newRow("cut title, tips off") << true << longTitle << false << false;
    }
    void tipOfTheTile()
    {
        QFETCH(bool, showsTitle);
        QFETCH(QString, title);
        QFETCH(bool, showsTip);
        QFETCH(bool, shown);
        Fixture f;
        TipCenter center(f.timeline);
        // Only display 7 may show tips, so a tip that appears also proves that the request carried
        // the right display number.
        center.canShow = [](std::uint32_t d) { return d == 7; };
        auto& shelf = f.canvas.root().add<ShelfDisplayNode>(7);
        shelf.setFrame(QRectF(0, 0, 400, 200));
        shelf.tips = &center;
        // The shelf host makes its children fill it; the tile lies in a plain node inside.
        auto& area = shelf.add<Node>();
        ThumbnailNode::Options options;
        options.display = 7;
        options.showsTitle = showsTitle;
        options.showsTip = showsTip;
        ShelfItem it = item(u"a"_s);
        it.title = title;
        auto& node = area.add<ThumbnailNode>(f.host, it, QSizeF(112, 84), options,
                                             ThumbnailNode::TapHandler{}, &f.loader, &f.anchors);
        node.setFrame(QRectF(30, 40, 112, 84));
        f.canvas.render();
        QVERIFY(node.tipAnchor());

        // The pointer rests on the tile.
        const QPointF origin(f.canvas.mapToGlobal(QPoint(0, 0)));
        // The tip centre takes screen coordinates, hence the added origin. In the canvas (80, 70)
        // lies within the tile, which spans 30 to 142 across and 40 to 124 down.
        center.pointerMoved(origin + QPointF(80, 70), true);
        f.timeline.advance(2);
        QCOMPARE(bool(center.shown()), shown);
        if (!shown) return;
        // The whole title, with the bubble's text over the card's title: 11 in, 8 up from the bottom edge.
        QCOMPARE(center.shown()->tip.title, title);
        QVERIFY(!center.shown()->tip.detail);
        QCOMPARE(center.shown()->tip.font, ShelfStyle::captionFont());
        QCOMPARE(center.shown()->edge, TipPlacement::Edge::bottom);
        // The origin is in canvas coordinates, here (41, 116), without the screen offset that the
        // pointer position needed.
        QCOMPARE(center.shown()->textOrigin, QPointF(30 + 11, 40 + 84 - 8));

        // Reused for an item whose title fits, a drawn title offers no tip any more.
        ShelfItem other = item(u"b"_s);
        other.title = u"b.png"_s;
        node.setItem(other);
        center.pointerMoved(origin + QPointF(81, 70), true);
        f.timeline.advance(2);
        // Only rows that showed a tip get this far. Where the title is drawn, the short new one
        // fits and the tip goes; where none is drawn, the new item still needs its tip.
        QCOMPARE(bool(center.shown()), !showsTitle);
    }

    void anchorsInScreenSpace()
    {
        Fixture f;
        ThumbnailNode::Options options;
        options.display = 7;
        auto& node = f.tile(u"a"_s, options, QPointF(20, 30));
        const QPoint origin = f.canvas.mapToGlobal(QPoint(0, 0));
        const auto frame = f.anchors.frame(u"a"_s, 7);
        QVERIFY(frame);
        // The conversion turns the tile's bottom edge into the lower y: with the canvas at the
        // screen's origin that is 1000 - (30 + 84) = 886.
        QCOMPARE(*frame, Rect(origin.x() + 20, 1000 - (origin.y() + 30 + 84), 112, 84));
        QVERIFY(!f.anchors.frame(u"a"_s, 8));
        // The point is 5 units inside both lower edges. The id z, for which no tile exists, must
        // not disturb the search.
        const Point inside{frame->minX() + 5, frame->minY() + 5};
        QCOMPARE(f.anchors.hit(IdSet{u"a"_s, u"z"_s}, 7, inside), u"a"_s);
        QVERIFY(!f.anchors.hit(IdSet{u"a"_s}, 7, Point{frame->minX() - 5, frame->minY()}));
        // One appearance only: the tile's later setFrame() moves its record without reporting it
        // again.
        QCOMPARE(f.host.seen, QStringList{u"+a"_s});

        // A second tile of the item; reusing the first for another item moves its record.
        auto& twin = f.tile(u"a"_s, options, QPointF(200, 30));
        QCOMPARE(f.anchors.count(u"a"_s), 2);
        // The reused node gives up its record for a before it takes one for b, which is why -a
        // comes before +b in the list checked below.
        node.setItem(item(u"b"_s));
        QCOMPARE(f.anchors.count(u"a"_s), 1);
        QCOMPARE(f.anchors.count(u"b"_s), 1);
        // With the first tile gone from a, the frame now comes from the twin at x = 200.
        QCOMPARE(f.anchors.frame(u"a"_s, 7)->minX(), origin.x() + 200.0);
        f.canvas.root().take(twin);
        QVERIFY(!f.anchors.contains(u"a"_s));
        QCOMPARE(f.host.seen, (QStringList{u"+a"_s, u"+a"_s, u"-a"_s, u"+b"_s, u"-a"_s}));
        // The same view registered twice is one record.
        f.anchors.add(u"b"_s, 7, node);
        QCOMPARE(f.anchors.count(u"b"_s), 1);
    }

    void resizeCursor()
    {
        ManualTimeline timeline;
        Canvas canvas(timeline);
        canvas.resize(300, 100);
        ResizeCursorTracker tracker;
        auto& first = canvas.root().add<ResizeCursorArea>(tracker);
        first.setFrame(QRectF(100, 0, 9, 100));
        // The area registers itself with the tracker when it is added; no separate call is needed.
        QCOMPARE(tracker.handle(), &first);
        QVERIFY(canvas.nodeAt(QPointF(104, 50)) != &first);  // never the target of the pointer

        using E = ResizeCursorTracker::Event;
        // Since the area lets the pointer through, the tracker is fed events directly, together
        // with the canvas whose cursor it sets.
        tracker.pointerEvent(E::move, QPointF(104, 50), &canvas);
        QVERIFY(tracker.showsResizeCursor());
        QCOMPARE(canvas.cursor().shape(), Qt::SplitHCursor);
        tracker.pointerEvent(E::press, QPointF(104, 50), &canvas);
        // At x = 250 the pointer is far outside the area, which spans 100 to 109; only the press
        // that began inside it keeps the cursor.
        tracker.pointerEvent(E::move, QPointF(250, 50), &canvas);
        QVERIFY(tracker.showsResizeCursor());  // the drag keeps it
        tracker.pointerEvent(E::release, QPointF(250, 50), &canvas);
        QVERIFY(!tracker.showsResizeCursor());
        QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);

        // The second area wins; the first leaving does not unregister it.
        auto& second = canvas.root().add<ResizeCursorArea>(tracker);
        second.setFrame(QRectF(200, 0, 9, 100));
        // The first area leaves while the second is the registered one, so it may withdraw only
        // its own registration.
        canvas.root().take(first);
        QCOMPARE(tracker.handle(), &second);
        // This point lay in the first area. Now only 200 to 209 counts, so the cursor must not
        // change here.
        tracker.pointerEvent(E::move, QPointF(104, 50), &canvas);
        QVERIFY(!tracker.showsResizeCursor());
    }
};

VIREKO_TEST(ThumbnailNodeTest)

}  // namespace vireko

#include "ThumbnailNodeTest.moc"
