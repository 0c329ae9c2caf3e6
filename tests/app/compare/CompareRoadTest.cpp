// The whole road on the shelf's GUI timers and real decodes: two version files on disk open in the
// panel, zoom in, settle, show the decoded newest version, and close again.
#include "app/compare/CompareController.h"
#include "app/shelf/QtShelfPorts.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class CompareRoadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensDecodesAndCloses()
    {
        QTemporaryDir dir;
        QImage older(400, 300, QImage::Format_RGB32);
        older.fill(Qt::red);
        QImage newer(400, 300, QImage::Format_RGB32);
        newer.fill(Qt::blue);
        QVERIFY(older.save(dir.filePath(u"v0.png"_s)));
        QVERIFY(newer.save(dir.filePath(u"v1.png"_s)));
        const QList<CompareEntry> entries{
            {0, QUrl::fromLocalFile(dir.filePath(u"v0.png"_s)), Date(10), {}, {}},
            {1, QUrl::fromLocalFile(dir.filePath(u"v1.png"_s)), Date(20), {}, {}},
        };

        QObject context;
        TimerScheduler scheduler(&context);
        MonotonicClock clock;
        CompareController controller(scheduler, clock);
        QImage thumb(40, 30, QImage::Format_RGB32);
        thumb.fill(Qt::green);
        controller.open(
            u"chart.png"_s, entries, Rect(0, 0, 1512, 944), Rect(396, 624, 720, 320),
            [] { return std::optional(Rect(500, 700, 112, 84)); }, thumb);
        QTRY_COMPARE(controller.phase(), CompareController::Phase::open);
        QTRY_COMPARE(controller.state().images().size(), 2);
        QCOMPARE(controller.state().entries().at(1).pixels, std::optional(Size{400, 300}));

        // The decoded newest version fills the middle of the canvas.
        CompareView& view = controller.panel()->view();
        QTRY_VERIFY(!view.isAnimating());
        const QImage shot = view.grab().toImage();
        const QRectF canvas = view.cardTransform().mapRect(view.layout().canvas);
        QCOMPARE(QColor(shot.pixel(canvas.center().toPoint())), QColor(Qt::blue));

        controller.handle(ShelfKey::escape);
        QTRY_COMPARE(controller.phase(), CompareController::Phase::hidden);
        QVERIFY(controller.state().entries().isEmpty());
    }
};

VIREKO_TEST(CompareRoadTest)
#include "CompareRoadTest.moc"
