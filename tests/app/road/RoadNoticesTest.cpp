// What the program tells the user on its own: settings found damaged at start are moved aside and the user
// is told, once, in a notice of its own when the desktop has no notification service.
#include "app/platform/DesktopNotices.h"
#include "app/platform/DesktopWorkspace.h"
#include "tests/app/road/RoadRig.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class RoadNoticesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedSettingsAreTold()
    {
        test::RoadRig rig;
        const QString defaults = rig.home().defaultsPath();
        QVERIFY(QDir().mkpath(QFileInfo(defaults).absolutePath()));
        QFile file(defaults);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"showInMenuBar\": {\"bool\": tr");
        file.close();
        VIREKO_ROAD_START(rig);
        QStringList notices;
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            notices = s.value(u"notices"_s).toVariant().toStringList();
            return !notices.isEmpty();
        }));
        const QStringList aside =
            QDir(QFileInfo(defaults).absolutePath()).entryList({u"defaults.unreadable-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(notices, QStringList{DesktopNotices::settingsResetText(QFileInfo(defaults).absolutePath() +
                                                                        u'/' + aside.first(),
                                                                    rig.home().home())});
        // This desktop has no notification service: the notice is a window of ours.
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            return s.value(u"noticeWindow"_s).toVariant().toStringList() == notices;
        }));
        // And it is drawn where the user looks, below the top edge's middle.
        const auto drawn = [&rig] {
            const QImage screen = rig.screen();
            const QRgb desktop = screen.pixel(0, screen.height() - 1);
            for (int y = screen.height() / 5; y < screen.height() / 2; y += 4)
                for (int x = screen.width() / 3; x < 2 * screen.width() / 3; x += 4)
                    if (screen.pixel(x, y) != desktop) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), 30000);
        rig.keep(rig.screen(), u"settings-reset-notice"_s);
        // Told once, though every part of the program has read the settings by now.
        QCOMPARE(rig.state().value(u"notices"_s).toArray().size(), 1);
        QVERIFY(rig.stop());
    }

    // Opening a tile on a desktop without an opener (and without a session bus, so no file manager either)
    // tells the user instead of doing nothing.
    void openWithoutAnOpenerIsTold()
    {
        test::RoadRig::Options options;
        QTemporaryDir bin;
        options.extraEnvironment.insert(u"PATH"_s, bin.path());
        test::RoadRig rig(options);
        VIREKO_ROAD_START(rig);
        const QString id = rig.addImage(u"chart.png"_s);
        QVERIFY(!id.isEmpty());
        QVERIFY(rig.openByHover());
        QRect tile, last;
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            const QJsonArray a = s.value(u"tileFrames"_s).toObject().value(id).toArray();
            last = std::exchange(tile, a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(),
                                                             a[3].toInt())
                                                     : QRect());
            return !tile.isEmpty() && tile == last;
        }));
        // A double click opens it.
        rig.click(tile.center().x(), tile.center().y());
        rig.click(tile.center().x(), tile.center().y());
        QStringList notices;
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            notices = s.value(u"notices"_s).toVariant().toStringList();
            return !notices.isEmpty();
        }));
        QCOMPARE(notices, QStringList{DesktopWorkspace::openFailedText(u"chart.png"_s)});
        QVERIFY(rig.stop());
    }
};

VIREKO_TEST(RoadNoticesTest)
#include "RoadNoticesTest.moc"
