// The everyday shelf road in the real program: what it runs with, the welcome tick, the tray's count, tile
// menus with the undo toast, presses on our own windows and on the drawer's edge, the header's menus, a press
// that selects, and what another application's activation or a desktop change does to an open drawer.
#include "app/items/ItemAnchors.h"
#include "app/items/QtDragOut.h"
#include "app/panel/ActiveDisplayWatcher.h"
#include "app/panel/HoverDetector.h"
#include "app/panel/PanelController.h"
#include "app/platform/DesktopWatcher.h"
#include "app/platform/DesktopWorkspace.h"
#include "app/platform/QtClipboard.h"
#include "app/shelf/QtShelfPorts.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "app/shelf/ShelfModelHost.h"
#include "app/shell/StatusItem.h"
#include "tests/app/road/RoadRig.h"
#include "tests/support/ForeignWindow.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"

#include <unistd.h>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QtTest>
#include <typeinfo>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr uint8_t escape = 9;

bool drawerOpen(const QJsonObject& s)
{
    return s.value(u"openScreen"_s).toInt(-1) != -1;
}

QStringList strings(const QJsonValue& v)
{
    return v.toVariant().toStringList();
}

// The files under `dir` with exactly these bytes.
int copiesOf(const QString& dir, const QByteArray& bytes)
{
    int found = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes) ++found;
    }
    return found;
}

}  // namespace

class RoadShelfTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::RoadRig> rig_;
    int seed_ = 20;

    // A new image on the shelf and the drawer open with its tile shown; the tile's frame.
    QRect openWithNewImage(QString* id, QByteArray* bytes = nullptr)
    {
        const int seed = ++seed_;
        *id = rig_->addImage(u"picture-%1.png"_s.arg(seed), 64, seed);
        if (bytes) *bytes = test::makePng(64, 64, seed);
        if (id->isEmpty() || !rig_->openByHover()) return {};
        return rig_->waitForTile(*id);
    }

private Q_SLOTS:
    void initTestCase()
    {
        rig_ = std::make_unique<test::RoadRig>();
        VIREKO_ROAD_START(*rig_);
    }
    void cleanupTestCase()
    {
        if (rig_) QVERIFY(rig_->stop());
        rig_.reset();
    }
    void cleanup()
    {
        // Every case starts from a closed drawer with no menu open.
        if (rig_->state().value(u"menuOpen"_s).toBool()) rig_->tap({escape});
        QVERIFY(rig_->closeByLeaving());
    }

    // The welcome window shows on the first run; the first opening of a shelf ticks its first step.
    void welcomeTicksWhenTheShelfOpens()
    {
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return s.contains(u"welcomeTriedShelf"_s); }));
        QCOMPARE(rig_->state().value(u"welcomeTriedShelf"_s).toBool(), false);
        QVERIFY(rig_->openByHover());
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return s.value(u"welcomeTriedShelf"_s).toBool(); }));
    }

    // Every subsystem and every port of the shelf model is the real one.
    void everyPartIsReal_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        const auto row = [](const char* group, const char* name, const std::type_info& type) {
            QTest::addRow("%s %s", group, name) << QString::fromLatin1(group) << QString::fromLatin1(name)
                                                << QString::fromLatin1(type.name());
        };
        row("parts", "model", typeid(ShelfModelHost));
        row("parts", "panels", typeid(PanelController));
        row("parts", "activeDisplay", typeid(ActiveDisplayWatcher));
        row("parts", "hover", typeid(HoverDetector));
        row("parts", "spaces", typeid(DesktopWatcher));
        row("parts", "statusItem", typeid(StatusItem));
        row("ports", "clock", typeid(MonotonicClock));
        row("ports", "scheduler", typeid(TimerScheduler));
        row("ports", "preview", typeid(PreviewController));
        row("ports", "compare", typeid(CompareControllerPort));
        row("ports", "tips", typeid(TipCenterPort));
        row("ports", "dragOut", typeid(QtDragOut));
        row("ports", "anchors", typeid(ItemAnchors));
        row("ports", "pointer", typeid(CursorPointer));
        row("ports", "workspace", typeid(DesktopWorkspace));
        row("ports", "clipboard", typeid(QtClipboard));
        row("ports", "animator", typeid(ChangeAnimator));
        row("ports", "settings", typeid(ShelfModelHost::Settings));
    }
    void everyPartIsReal()
    {
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(rig_->state().value(group).toObject().value(name).toString(), type);
    }

    // The tray menu's "Show Shelf" row follows the count of new items, also while the drawer is open and
    // marks the items it shows as seen (its own dots stay as they were until it closes).
    void trayRowFollowsTheNewCount()
    {
        const auto matches = [](const QJsonObject& s) {
            const int n = s.value(u"newCount"_s).toInt();
            const QString row = n > 0 ? u"Show Shelf (%1 new)"_s.arg(n) : u"Show Shelf"_s;
            return strings(s.value(u"trayMenu"_s)).contains(row);
        };
        const int seed = ++seed_;
        QVERIFY(!rig_->addImage(u"tray-%1.png"_s.arg(seed), 64, seed).isEmpty());
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return s.value(u"newCount"_s).toInt() > 0; }));
        QVERIFY(rig_->waitFor(matches));
        QVERIFY(rig_->openByHover());
        const QRect drawer = rig_->waitForControl(u"drawerFrame"_s);
        QVERIFY(!drawer.isEmpty());
        rig_->moveTo(drawer.center().x(), drawer.top() + drawer.height() / 3);
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return s.value(u"newCount"_s).toInt() == 0; }));
        QVERIFY(drawerOpen(rig_->state()));
        QVERIFY(rig_->waitFor(matches));
    }

    // A tile's menu hides or deletes the item with the drawer still open; the toast's Undo brings it back,
    // and without it the command becomes final once the undo window has run out.
    void tileMenuAndUndo_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("undo");
        QTest::newRow("hide, undo") << u"Hide from Shelf"_s << true;
        QTest::newRow("delete, undo") << u"Delete"_s << true;
        QTest::newRow("delete, final") << u"Delete"_s << false;
    }
    void tileMenuAndUndo()
    {
        QFETCH(QString, row);
        QFETCH(bool, undo);
        QString id;
        QByteArray bytes;
        const QRect tile = openWithNewImage(&id, &bytes);
        QVERIFY(!tile.isEmpty());
        const QString store = rig_->state().value(u"supportDir"_s).toString();
        QVERIFY(copiesOf(store, bytes) > 0);

        rig_->clickAt(tile, 3);
        const QRect action = rig_->waitForMenuRow(row);
        QVERIFY2(!action.isEmpty(), qPrintable(row));
        rig_->clickAt(action);
        QVERIFY(rig_->waitFor([&](const QJsonObject& s) {
            return !s.value(u"pendingUndo"_s).toString().isEmpty() &&
                   !strings(s.value(u"items"_s)).contains(id);
        }));
        // The press on the menu was not a press outside: the drawer shows the toast.
        QVERIFY(drawerOpen(rig_->state()));
        const QRect undoButton = rig_->waitForControl(u"undoButton"_s);
        QVERIFY(!undoButton.isEmpty());
        QVERIFY(drawerOpen(rig_->state()));

        if (undo) {
            rig_->clickAt(undoButton);
            QVERIFY(rig_->waitFor([&](const QJsonObject& s) {
                return s.value(u"pendingUndo"_s).toString().isEmpty() &&
                       strings(s.value(u"items"_s)).contains(id) &&
                       !strings(s.value(u"hidden"_s)).contains(id);
            }));
            QVERIFY(drawerOpen(rig_->state()));
            QVERIFY(copiesOf(store, bytes) > 0);
            return;
        }
        // The pointer rests inside the drawer, off the toast, while the window runs out.
        const QRect drawer =
            test::RoadRig::rect(rig_->state().value(u"controls"_s).toObject().value(u"drawerFrame"_s));
        QVERIFY(!drawer.isEmpty());
        rig_->moveTo(drawer.center().x(), drawer.top() + drawer.height() / 3);
        QVERIFY(rig_->waitFor([&](const QJsonObject& s) {
            return s.value(u"pendingUndo"_s).toString().isEmpty() &&
                   !strings(s.value(u"items"_s)).contains(id) && !strings(s.value(u"hidden"_s)).contains(id);
        }));
        QVERIFY(rig_->waitFor([&](const QJsonObject&) { return copiesOf(store, bytes) == 0; }));
    }

    // The header's project switcher, filter button and "…" menu each open their menu under the control.
    void headerMenusOpenUnderTheirControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("project switcher") << u"projectSwitcher"_s;
        QTest::newRow("filter") << u"filterButton"_s;
        QTest::newRow("shelf menu") << u"menuButton"_s;
    }
    void headerMenusOpenUnderTheirControl()
    {
        QFETCH(QString, control);
        QString id;
        QVERIFY(!openWithNewImage(&id).isEmpty());
        const QRect button = rig_->waitForControl(control);
        QVERIFY(!button.isEmpty());
        std::vector<xcb_window_t> before;
        for (const auto& w : rig_->mappedWindows())
            before.push_back(w.id);
        rig_->clickAt(button);
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return s.value(u"menuOpen"_s).toBool(); }));
        std::optional<test::RoadRig::Window> menu;
        QVERIFY(rig_->waitFor([&](const QJsonObject&) {
            for (const auto& w : rig_->mappedWindows())
                if (std::ranges::find(before, w.id) == before.end() && w.frame.width() > 20) menu = w;
            return menu.has_value();
        }));
        // Below the control, starting within its width.
        QVERIFY2(menu->frame.top() >= button.top(),
                 qPrintable(u"menu at %1,%2"_s.arg(menu->frame.x()).arg(menu->frame.y())));
        QVERIFY(menu->frame.left() <= button.right() && menu->frame.right() >= button.left());
        rig_->tap({escape});
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return !s.value(u"menuOpen"_s).toBool(); }));
        QVERIFY(drawerOpen(rig_->state()));
    }

    // A press on a tile selects its item at once, before the button comes up.
    void pressSelects()
    {
        QString first;
        QVERIFY(!openWithNewImage(&first).isEmpty());
        QVERIFY(rig_->closeByLeaving());
        QString second;
        const QRect tile = openWithNewImage(&second);
        QVERIFY(!tile.isEmpty());
        const QRect other = rig_->waitForTile(first);
        QVERIFY(!other.isEmpty());
        for (const auto& [id, frame] : {std::pair{first, other}, std::pair{second, tile}}) {
            rig_->press(frame.center().x(), frame.center().y());
            const bool selected = rig_->waitFor(
                [&](const QJsonObject& s) { return s.value(u"selectedItem"_s).toString() == id; });
            rig_->release(frame.center().x(), frame.center().y());
            QVERIFY(selected);
        }
        QVERIFY(drawerOpen(rig_->state()));
    }

    // A press on the open drawer's very top row is a press on the drawer.
    void topRowPressKeepsTheDrawer()
    {
        QString id;
        QVERIFY(!openWithNewImage(&id).isEmpty());
        const QRect drawer =
            test::RoadRig::rect(rig_->state().value(u"controls"_s).toObject().value(u"drawerFrame"_s));
        QVERIFY(!drawer.isEmpty());
        rig_->click(drawer.center().x(), drawer.top());
        QVERIFY(rig_->holds(drawerOpen));
    }

    // The preview window is ours: pressing on it keeps the drawer and the preview.
    void pressOnThePreviewKeepsBoth()
    {
        QString id;
        const QRect tile = openWithNewImage(&id);
        QVERIFY(!tile.isEmpty());
        std::vector<xcb_window_t> before;
        for (const auto& w : rig_->mappedWindows())
            before.push_back(w.id);
        rig_->clickAt(tile, 3);
        const QRect preview = rig_->waitForMenuRow(u"Preview"_s);
        QVERIFY(!preview.isEmpty());
        rig_->clickAt(preview);
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return s.value(u"previewOpen"_s).toBool(); }));
        // The largest window that came, once it has grown out of the tile (the zoom's picture) and stopped.
        const QRect shown = rig_->waitForSettled([&](const QJsonObject&) {
            QRect largest;
            for (const auto& w : rig_->mappedWindows())
                if (std::ranges::find(before, w.id) == before.end() &&
                    w.frame.width() * w.frame.height() > largest.width() * largest.height())
                    largest = w.frame;
            return largest.intersects(tile) ? QRect() : largest;
        });
        QVERIFY(!shown.isEmpty());
        const QRect drawer =
            test::RoadRig::rect(rig_->state().value(u"controls"_s).toObject().value(u"drawerFrame"_s));
        // A point of the preview window away from the drawer.
        QRect free = shown;
        if (free.intersects(drawer)) free.setTop(std::max(free.top(), drawer.bottom() + 1));
        QVERIFY(!free.isEmpty());
        rig_->clickAt(free);
        QVERIFY(rig_->holds([](const QJsonObject& s) { return s.value(u"previewOpen"_s).toBool(); }));
        rig_->tap({escape});
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return !s.value(u"previewOpen"_s).toBool(); }));
    }

    // Only a change of the active application closes an open drawer: not the same window announced again,
    // nor another window of the same application.
    void activationClosesOnlyForAnotherApplication()
    {
        xcb_connection_t* c = rig_->server().connection();
        const xcb_window_t root = rig_->server().root();
        const quint32 one = quint32(::getpid());
        test::ForeignWindow first(c, root, QRect(40, 500, 200, 150), one);
        test::ForeignWindow second(c, root, QRect(300, 500, 200, 150), one);
        test::ForeignWindow other(c, root, QRect(560, 500, 200, 150), one + 1);
        const xcb_atom_t active = test::internAtom(c, "_NET_ACTIVE_WINDOW");
        QVERIFY(first.activate());
        QString id;
        QVERIFY(!openWithNewImage(&id).isEmpty());
        // The same window announced again.
        xcb_window_t same = first.id();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &same);
        xcb_flush(c);
        QVERIFY(rig_->holds(drawerOpen));
        QVERIFY(second.activate());
        QVERIFY(rig_->holds(drawerOpen));
        QVERIFY(other.activate());
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return !drawerOpen(s); }));
    }

    // A change of the current desktop closes an open drawer.
    void desktopChangeClosesTheDrawer()
    {
        xcb_connection_t* c = rig_->server().connection();
        const xcb_window_t root = rig_->server().root();
        const auto sendDesktop = [&](const char* type, uint32_t value) {
            test::sendToWindowManager(c, root, root, type, value);
        };
        sendDesktop("_NET_NUMBER_OF_DESKTOPS", 2);
        QString id;
        QVERIFY(!openWithNewImage(&id).isEmpty());
        sendDesktop("_NET_CURRENT_DESKTOP", 1);
        QVERIFY(rig_->waitFor([](const QJsonObject& s) { return !drawerOpen(s); }));
        sendDesktop("_NET_CURRENT_DESKTOP", 0);
    }
};

VIREKO_TEST(RoadShelfTest)
#include "RoadShelfTest.moc"
