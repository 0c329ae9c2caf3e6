// The panel window's routing offscreen: presses reach onAnyPress before onPress, a wheel event the shelf
// takes never reaches the content (one it leaves does), and the resize cursor shows over the resize area,
// stays for a drag that began there and goes once when the pointer leaves without a drag.
#include "app/canvas/Timeline.h"
#include "app/panel/NotchPanel.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

class WheelCounter final : public Node {
public:
    int wheels = 0;
    bool wheel(const WheelEvent&) override
    {
        ++wheels;
        return true;
    }
};

}  // namespace

class NotchPanelTest : public QObject {
    Q_OBJECT
    QtTimeline timeline_;

    static void wheel(QWidget& target)
    {
        QWheelEvent event(QPointF(50, 10), target.mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &event);
    }

private Q_SLOTS:
    void pressCallbacksInOrder_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("left") << Qt::LeftButton << QStringList{"any", "left"};
        QTest::newRow("right") << Qt::RightButton << QStringList{"any"};
        QTest::newRow("middle") << Qt::MiddleButton << QStringList{"any"};
    }
    void pressCallbacksInOrder()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QStringList, calls);
        NotchPanel panel(1, timeline_, nullptr);
        panel.place(QRect(0, 0, 200, 60));
        QStringList seen;
        panel.onAnyPress = [&] { seen << "any"; };
        panel.onPress = [&] { seen << "left"; };
        QTest::mousePress(&panel.canvas(), button, Qt::NoModifier, QPoint(20, 20));
        QCOMPARE(seen, calls);
    }

    void wheelTakenByTheShelfSkipsTheContent()
    {
        NotchPanel panel(1, timeline_, nullptr);
        panel.place(QRect(0, 0, 200, 60));
        auto& content = panel.canvas().root().add<WheelCounter>();
        content.setFrame(QRectF(0, 0, 200, 60));
        bool takes = true;
        int offered = 0;
        panel.onWheel = [&](const QWheelEvent& event) {
            ++offered;
            return takes && event.angleDelta().y() == 120;
        };
        wheel(panel.canvas());
        QCOMPARE(offered, 1);
        QCOMPARE(content.wheels, 0);
        takes = false;
        wheel(panel.canvas());
        QCOMPARE(offered, 2);
        QCOMPARE(content.wheels, 1);
    }

    void resizeCursorOverTheAreaAndThroughADrag()
    {
        NotchPanel panel(1, timeline_, nullptr);
        panel.place(QRect(0, 0, 300, 100));
        auto& area = panel.canvas().root().add<ResizeCursorArea>(panel.cursors());
        area.setFrame(QRectF(100, 0, 10, 100));
        QCOMPARE(panel.cursors().handle(), &area);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        Canvas& canvas = panel.canvas();

        QTest::mouseMove(&canvas, QPoint(105, 50));
        QVERIFY(panel.cursors().showsResizeCursor());
        QCOMPARE(canvas.cursor().shape(), Qt::SplitHCursor);
        // A drag that began in the area keeps the cursor outside it until the release.
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(105, 50));
        QVERIFY(panel.cursors().isResizing());
        QTest::mouseMove(&canvas, QPoint(200, 50));
        QCOMPARE(canvas.cursor().shape(), Qt::SplitHCursor);
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 50));
        QVERIFY(!panel.cursors().isResizing());
        QVERIFY(!panel.cursors().showsResizeCursor());
        QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
        // A press outside starts no resize.
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));
        QVERIFY(!panel.cursors().isResizing());
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));
    }
};

VIREKO_TEST(NotchPanelTest)
#include "NotchPanelTest.moc"
