// The whole update road against a local server: an installed, signed Vireko finds a newer signed build,
// downloads, verifies, stages and installs it, and the new copy runs; every tampered or broken road ends
// with the user told why and the installed copy untouched.
#include "core/update/InstallFolder.h"
#include "core/update/UpdateArchive.h"
#include "core/update/UpdateStage.h"
#include "tests/app/update/UpdateFixture.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;
using Kind = UpdateController::Phase::Kind;
using Member = UpdateArchive::Member;

namespace {

// What refusesEveryBrokenRoad() breaks, one thing per row, with the rest of the road left intact
// so that the message can be traced to that one cause.
enum class Fault {
    tamperedArchive,
    wrongFeedKey,
    wrongTeamKey,
    downgrade,
    dotDot,
    absolutePath,
    symlinkOut,
    twoTopFolders,
    truncated,
    archiveMissing,
    stalled,
    notInstallFolder,
    trashUnusable,
};

const QString installTitle = u"Vireko couldn't install the update"_s;

bool phaseIs(const UpdateController& controller, Kind kind)
{
    return controller.phase() && controller.phase()->kind == kind;
}

}  // namespace

// Lets the enum travel through the test table's QVariant columns; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Fault)

class UpdateRoadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installsAndRelaunchesTheNewCopy()
    {
        UpdateFixture f;
        f.makeFolder(f.releases + u"/Vireko"_s, u"2.0"_s, 2, f.teamKey);
        f.serve(f.zipOf(f.releases + u"/Vireko"_s), u"2.0"_s, 2, f.feedKey);
        UpdateController& controller = f.start();

        controller.checkNow();
        // The phase changes within the call itself, so no wait is needed; the answer can arrive
        // only once the event loop runs.
        QVERIFY(phaseIs(controller, Kind::checking));
        QTRY_VERIFY(phaseIs(controller, Kind::available));
        QCOMPARE(controller.reminder(), (UpdateReminder{u"2.0"_s, 2}));
        QCOMPARE(f.server.requests().first().userAgent, QByteArray("Vireko/1.0 (Linux 2.36)"));
        controller.download();
        QVERIFY(phaseIs(controller, Kind::downloading));
        QTRY_VERIFY(phaseIs(controller, Kind::ready));
        controller.install();
        QVERIFY(f.terminated);

        // Only a started bin/vireko writes the marker, so "2.0" proves that the new copy ran and
        // not merely that it was put in place. The folder checks below rely on this wait, as the
        // swap comes before the relaunch.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(f.marker), QByteArray("2.0\n"), 15000);
        QCOMPARE(UpdateStage::bundleVersion(f.running), (UpdateStage::BundleVersion{u"2.0"_s, 2}));
        QVERIFY(InstallFolder::identity(f.running, true).isValid);
        const QStringList trashed = QDir(f.trash + u"/files"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The old copy is named after its folder and the fixture's fixed clock, 1798300800
        // seconds, which makes the name predictable.
        QCOMPARE(trashed, QStringList{u"Vireko 1798300800"_s});
        QCOMPARE(UpdateStage::bundleVersion(f.trash + u"/files/"_s + trashed.first()),
                 (UpdateStage::BundleVersion{u"1.0"_s, 1}));
        // The Trash record holds the original path percent-encoded, with the slashes left as they
        // are.
        QVERIFY(readFile(f.trash + u"/info/Vireko 1798300800.trashinfo"_s)
                    .contains("Path=" + QUrl::toPercentEncoding(f.running, "/")));
        QVERIFY(!QFileInfo::exists(UpdateStage::stagingFolder(f.support + u"/Updates"_s, 2)));
        // The swap must leave no temporary folder beside the installed one.
        QCOMPARE(QDir(f.home.path() + u"/.local/opt"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"Vireko"_s});
    }

    void refusesEveryBrokenRoad_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        const QString signature = u"The download didn't match its signature and wasn't installed."_s;
        const QString unpack = u"The download couldn't be unpacked."_s;
        const QString unfinished = u"The download didn't finish. Check your connection and try again."_s;
        const QString notWritable =
            u"Vireko's folder isn't writable. The verified download is in your file manager; drag it in to update."_s;
        QTest::newRow("tampered archive") << Fault::tamperedArchive << signature;
        QTest::newRow("wrong feed key") << Fault::wrongFeedKey << signature;
        QTest::newRow("wrong team key")
            << Fault::wrongTeamKey
            << u"The downloaded copy of Vireko is signed by someone else and wasn't installed."_s;
        // The feed promises build 2 but the folder inside the archive says build 1. It is refused
        // with the signature message although both signatures were made with the right keys.
        QTest::newRow("downgrade") << Fault::downgrade << signature;
        QTest::newRow("dot-dot member") << Fault::dotDot << unpack;
        QTest::newRow("absolute member") << Fault::absolutePath << unpack;
        QTest::newRow("link out of the folder") << Fault::symlinkOut << unpack;
        QTest::newRow("two top-level folders") << Fault::twoTopFolders << unpack;
        QTest::newRow("truncated download") << Fault::truncated << unfinished;
        QTest::newRow("archive missing")
            << Fault::archiveMissing << u"The download isn't available right now. Try again later."_s;
        QTest::newRow("stall past the time-out") << Fault::stalled << unfinished;
        QTest::newRow("not an install folder") << Fault::notInstallFolder << notWritable;
        QTest::newRow("Trash unusable") << Fault::trashUnusable << notWritable;
    }
    void refusesEveryBrokenRoad()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        UpdateFixture f;
        // Short, so that the stalled row fails after 300 milliseconds without data instead of 20
        // seconds.
        f.transferTimeoutMs = 300;
        const QString release = f.releases + u"/Vireko"_s;
        f.makeFolder(release, u"2.0"_s, fault == Fault::downgrade ? 1 : 2,
                     fault == Fault::wrongTeamKey ? f.otherKey : f.teamKey);
        QByteArray zip = f.zipOf(release);
        auto members = UpdateArchive::folderMembers(release, u"Vireko"_s);
        QVERIFY(members);
        // From the unpacking folder, "Vireko/.." leads back to it and the second ".." to its
        // parent, so the file would land one level outside.
        if (fault == Fault::dotDot) members->append(Member::file(u"Vireko/../../x"_s, "escaped"));
        if (fault == Fault::absolutePath) members->append(Member::file(f.home.path() + u"/x"_s, "escaped"));
        // Read from Vireko/lib, three steps up also end in the parent of the unpacking folder.
        if (fault == Fault::symlinkOut)
            members->append(Member::symlink(u"Vireko/lib/out"_s, u"../../../x"_s));
        if (fault == Fault::twoTopFolders)
            members->append(*UpdateArchive::folderMembers(release, u"Other"_s));
        // Repacked before serve(), so the feed is signed for the altered archive. It therefore
        // passes the signature check and has to be stopped by the unpacking rules, as the expected
        // message shows.
        if (fault == Fault::dotDot || fault == Fault::absolutePath || fault == Fault::symlinkOut ||
            fault == Fault::twoTopFolders)
            zip = *UpdateArchive::zip(*members);

        const auto mode = fault == Fault::truncated ? LocalServer::Mode::truncated
                          : fault == Fault::stalled ? LocalServer::Mode::stalled
                                                    : LocalServer::Mode::whole;
        f.serve(zip, u"2.0"_s, 2, fault == Fault::wrongFeedKey ? f.otherKey : f.feedKey, mode,
                fault == Fault::archiveMissing ? 404 : 200);
        // Done after serve(), so the feed still vouches for the original bytes. A single flipped
        // bit keeps the size the same, which leaves only the signature to notice the change.
        if (fault == Fault::tamperedArchive) {
            QByteArray changed = zip;
            changed[changed.size() / 3] = char(changed[changed.size() / 3] ^ 0x01);
            f.server.answer("/Vireko.zip", {200, changed, LocalServer::Mode::whole});
        }
        if (fault == Fault::notInstallFolder) QFile::remove(f.running + u"/vireko-bundle.json"_s);
        // A plain file where the Trash folder belongs, so nothing can be moved into it.
        if (fault == Fault::trashUnusable) writeFile(f.trash, "not a folder");

        UpdateController& controller = f.start();
        controller.checkNow();
        // The offer appears in each row, even with the wrong feed key: that fault comes to light
        // only after the download.
        QTRY_VERIFY(phaseIs(controller, Kind::available));
        controller.download();
        // In these two rows the download is good and gets as far as ready; the trouble is in the
        // place of installation. install() then shows the verified copy in the file manager, and
        // the failure tells the user to drag it in.
        if (fault == Fault::notInstallFolder || fault == Fault::trashUnusable) {
            QTRY_VERIFY(phaseIs(controller, Kind::ready));
            controller.install();
            QCOMPARE(f.revealed,
                     QStringList{UpdateStage::stagingFolder(f.support + u"/Updates"_s, 2) + u"/Vireko"_s});
        }
        QTRY_VERIFY_WITH_TIMEOUT(phaseIs(controller, Kind::failed), 10000);
        QCOMPARE(controller.phase()->title, installTitle);
        QCOMPARE(controller.phase()->message, message);
        QVERIFY(controller.alert());
        QVERIFY(!controller.window());

        // The app was not asked to quit and no script was written, so nothing can touch the
        // installed copy later. The two paths named x are where the dot-dot and absolute members
        // would have landed.
        QVERIFY(!f.terminated);
        QVERIFY(!QFile::exists(f.support + u"/Updates/install.sh"_s));
        QVERIFY(!QFileInfo::exists(f.home.path() + u"/x"_s));
        QVERIFY(!QFileInfo::exists(f.support + u"/Updates/x"_s));
        // That row removed the version file from the installed folder itself, so there is no
        // version or identity left to compare.
        if (fault != Fault::notInstallFolder) {
            QCOMPARE(UpdateStage::bundleVersion(f.running), (UpdateStage::BundleVersion{u"1.0"_s, 1}));
            QVERIFY(InstallFolder::identity(f.running, true).isValid);
        }
    }
};

VIREKO_TEST(UpdateRoadTest)
#include "UpdateRoadTest.moc"
