// The settings window of the real program under a window manager: opened by a second launch and left open
// when the program quits, it comes back at the same place on the next launches, decorations and all.
#include "core/model/UserDefaults.h"
#include "core/model/WelcomeText.h"
#include "tests/app/road/RoadRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

QRect rectOf(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

}  // namespace

class RoadSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowKeepsItsPlaceAcrossLaunches()
    {
        test::RoadRig rig;
        // Past the first run, so a second launch opens the settings window rather than the welcome.
        UserDefaults(rig.home().defaultsPath()).set(WelcomeText::shownKey, true);
        QList<QRect> shown;
        QStringList saved;
        for (int launch = 0; launch < 3; ++launch) {
            VIREKO_ROAD_START(rig);
            QCOMPARE(rig.request("reopen"), QByteArray("ok"));
            // Shown and framed: the window manager has put its title bar around it.
            QRect frame;
            QVERIFY(rig.waitFor([&](const QJsonObject& s) {
                frame = rectOf(s.value(u"settingsFrame"_s));
                const QRect content = rectOf(s.value(u"settingsContent"_s));
                return frame.isValid() && content.isValid() && frame.top() < content.top();
            }));
            shown << frame;
            // Quitting with the window open keeps its place.
            QVERIFY(rig.stop());
            const auto stored = UserDefaults(rig.home().defaultsPath()).value(u"windowFrame Settings"_s);
            QVERIFY(stored && stored->text());
            saved << *stored->text();
        }
        QCOMPARE(shown[1], shown[0]);
        QCOMPARE(shown[2], shown[0]);
        QCOMPARE(saved[1], saved[0]);
        QCOMPARE(saved[2], saved[0]);
    }
};

VIREKO_TEST(RoadSettingsTest)
#include "RoadSettingsTest.moc"
