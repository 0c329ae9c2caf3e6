// The shelf model as the tiles' host: whether a drag-out runs, with and without a drag-out port of its own.
#include "app/items/DragLift.h"
#include "app/items/ItemHost.h"
#include "app/items/QtItemPorts.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "tests/support/MemorySettings.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

namespace {

class FixedDragOut final : public DragOutPort {
public:
    bool active = false;
    bool isActive() const override { return active; }
    bool begin(const ShelfItem&, const QString&, Size) override { return false; }
};

}  // namespace

class ItemHostTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A tile must not start a second drag-out while one runs, whichever way the host learns of it.
    void knowsWhenADragOutRuns()
    {
        QTemporaryDir home;
        MemorySettings settings;
        ShelfModelAdapter adapter(
            settings, {{"HOME", home.path()}, {"VIREKO_SUPPORT_DIR", home.path() + "/support"}}, 1.0,
            qtItemPorts());

        const ShelfItemHost withoutPort(adapter.model());
        QVERIFY(!withoutPort.isDraggingOut());
        DragLift::shared().setLiftedID(QStringLiteral("a"));
        QVERIFY(withoutPort.isDraggingOut());

        // A port of its own is the one that answers.
        FixedDragOut port;
        const ShelfItemHost withPort(adapter.model(), &port);
        QVERIFY(!withPort.isDraggingOut());
        port.active = true;
        QVERIFY(withPort.isDraggingOut());

        DragLift::shared().setLiftedID(std::nullopt);
        QVERIFY(!withoutPort.isDraggingOut());
    }
};

VIREKO_TEST(ItemHostTest)
#include "ItemHostTest.moc"
