// A page an agent writes reaches the drawer as a picture of itself: the program's loader starts the page
// helper, the tile shows the page's coloured block, and the picture is kept as the item's stored thumbnail.
#include "tests/app/road/RoadRig.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Pixels of the page's block colour on the screen.
int blockPixels(const QImage& screen)
{
    int count = 0;
    for (int y = 0; y < screen.height(); y += 2) {
        for (int x = 0; x < screen.width(); x += 2) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 180 && c.green() > 40 && c.green() < 110 && c.blue() > 100 && c.blue() < 190)
                ++count;
        }
    }
    return count;
}

}  // namespace

class RoadPageThumbnailsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageTileShowsThePage()
    {
        test::RoadRig rig;
        VIREKO_ROAD_START(rig);
        const QStringList before = rig.state().value(u"items"_s).toVariant().toStringList();
        const QString folder = rig.home().scratch() + u"/-work-app/session-1/scratchpad"_s;
        QVERIFY(QDir().mkpath(folder));
        QFile page(folder + u"/report.html"_s);
        QVERIFY(page.open(QIODevice::WriteOnly));
        // Pages under half a kilobyte are not taken in: the rest of the page is prose.
        page.write(
            "<html><body style='margin:0'><div style='position:fixed;left:0;top:0;width:100%;height:100%;"
            "background:#e04a90'></div><p>" +
            QByteArray("The run finished and every check passed. ").repeated(20) + "</p></body></html>");
        page.close();
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            return s.value(u"items"_s).toVariant().toStringList().size() > before.size();
        }));
        QVERIFY(rig.openByHover());
        // The helper draws the page once the tile asks for it; the machine may be loaded.
        QImage shot;
        QDeadlineTimer patience(60'000);
        while (!patience.hasExpired()) {
            shot = rig.screen();
            if (blockPixels(shot) > 400) break;
            QTest::qWait(250);
        }
        rig.keep(shot, u"page-tile"_s);
        QVERIFY2(blockPixels(shot) > 400, "the page's tile never showed the page");
        QVERIFY(rig.closeByLeaving());
        QVERIFY(rig.stop());
    }
};

VIREKO_TEST(RoadPageThumbnailsTest)
#include "RoadPageThumbnailsTest.moc"
