// The road's first case: the program starts, an image written into a scratchpad reaches the shelf, hover
// opens the drawer with its tile, leaving closes it, and SIGTERM ends the program cleanly.
#include "tests/app/road/RoadRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class RoadBasicsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hoverOpensAndLeavingCloses()
    {
        test::RoadRig rig;
        VIREKO_ROAD_START(rig);
        const QString id = rig.addImage(u"chart.png"_s);
        QVERIFY(!id.isEmpty());
        QVERIFY(rig.openByHover());
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            return s.value(u"drawerTiles"_s).toVariant().toStringList().contains(id);
        }));
        QVERIFY(rig.closeByLeaving());
        QVERIFY(rig.stop());
    }
};

VIREKO_TEST(RoadBasicsTest)
#include "RoadBasicsTest.moc"
