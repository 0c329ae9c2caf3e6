// Staging a downloaded update: only an archive that matches the feed, unpacks into one install folder signed
// by the running copy's team and carries the offered version is accepted.
#include "core/update/InstallFolder.h"
#include "core/update/UpdateStage.h"
#include "tests/core/update/InstallFixtures.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;
using Member = UpdateArchive::Member;
using Kind = UpdateFailure::Kind;

namespace {

// Each test builds signed install folders in its own temporary directory, packs one into a zip,
// describes it in a signed feed and passes both to UpdateStage::stage, which answers with either
// the staged path or an UpdateFailure. The table-driven road() changes one step of that path per
// row and checks which kind of failure comes back. Two further tests cover a staging left by an
// earlier run and a running copy that has no team. The archive and the folder inside it are signed
// with separate keys, so either signature can be wrong while the other holds.
struct Keys {
    SigningKey feed;   // signs archives in the feed
    SigningKey team;   // signs install folders
    SigningKey other;  // someone else
};

// What a case does to the road between the offered folder and the staging.
enum class Road {
    good,
    tamperedArchive,
    wrongFeedKey,
    wrongTeam,
    unsignedCopy,
    brokenCopy,
    olderBuildInArchive,
    otherVersionText,
    twoTopFolders,
    extraTopFile,
    folderWithoutBundle,
    dotDot,
};

}  // namespace

// Both macros must stand at global scope because they specialise a Qt template. They let the test
// table hold these types as column values and QFETCH read them back by type.
Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(std::optional<vireko::UpdateFailure::Kind>)

class UpdateStageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before road() and then runs road() once per row. The values of a row must
    // be streamed in the order and with the exact types of the columns.
    void road_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<std::optional<Kind>>("failure");
        // An empty optional means that staging must succeed; a filled one names the failure
        // expected.
        QTest::newRow("good") << Road::good << std::optional<Kind>();
        QTest::newRow("tampered archive") << Road::tamperedArchive << std::optional(Kind::verification);
        QTest::newRow("wrong feed key") << Road::wrongFeedKey << std::optional(Kind::verification);
        // This folder carries a valid signature from another key, so it is told apart from the two
        // rows below, where no valid signature exists at all.
        QTest::newRow("wrong team key") << Road::wrongTeam << std::optional(Kind::differentTeam);
        QTest::newRow("unsigned copy") << Road::unsignedCopy << std::optional(Kind::notSigned);
        QTest::newRow("copy changed after signing") << Road::brokenCopy << std::optional(Kind::notSigned);
        QTest::newRow("older signed build offered as newer")
            << Road::olderBuildInArchive << std::optional(Kind::verification);
        // The build number is 2 as the feed says, and only the text differs, "2.0.0" against
        // "2.0". The version text must therefore match exactly and not just mean the same version.
        QTest::newRow("other version text") << Road::otherVersionText << std::optional(Kind::verification);
        QTest::newRow("two top-level folders") << Road::twoTopFolders << std::optional(Kind::unpack);
        QTest::newRow("file beside the folder") << Road::extraTopFile << std::optional(Kind::unpack);
        QTest::newRow("folder without bundle file")
            << Road::folderWithoutBundle << std::optional(Kind::unpack);
        QTest::newRow("dot-dot member") << Road::dotDot << std::optional(Kind::unpack);
    }
    void road()
    {
        QFETCH(Road, road);
        QFETCH(std::optional<Kind>, failure);
        QTemporaryDir dir;
        const Keys keys;
        const QString running = dir.path() + u"/opt/Vireko"_s;
        makeInstallFolder(running, u"1.0"_s, 1, &keys.team);

        const QString offered = dir.path() + u"/release/Vireko"_s;
        // Both branches are members of the same const object, so the reference binds to one of
        // them without a copy and stays valid as long as keys does.
        const SigningKey& folderKey = road == Road::wrongTeam ? keys.other : keys.team;
        // The feed below announces build 2 in every row. Build 1 here gives a genuine, correctly
        // signed folder that is not the build announced.
        const qint64 folderBuild = road == Road::olderBuildInArchive ? 1 : 2;
        const QString folderVersion = road == Road::otherVersionText ? u"2.0.0"_s : u"2.0"_s;
        makeInstallFolder(offered, folderVersion, folderBuild,
                          road == Road::unsignedCopy ? nullptr : &folderKey);
        // The order matters: the library is overwritten after makeInstallFolder has signed the
        // folder, so the signature no longer fits its contents.
        if (road == Road::brokenCopy) writeFile(offered + u"/lib/libvireko.so.1"_s, "patched");
        if (road == Road::folderWithoutBundle) {
            QFile::remove(offered + u"/vireko-bundle.json"_s);
            // The folder is signed again after the removal. Otherwise the stale signature would be
            // a second fault, and the row would not isolate the missing bundle file. An empty
            // result from sign is taken as success.
            QVERIFY(InstallFolder::sign(offered, keys.team.secretKey).isEmpty());
        }

        auto members = UpdateArchive::folderMembers(offered, u"Vireko"_s);
        QVERIFY(members);
        if (road == Road::twoTopFolders) {
            // The same files are added a second time under another top-level name, so each folder
            // is sound by itself and only their number is wrong.
            const auto more = UpdateArchive::folderMembers(offered, u"Vireko copy"_s);
            members->append(*more);
        }
        if (road == Road::extraTopFile) members->append(Member::file(u"README"_s, "read me"));
        // The name starts with the expected top folder, so looking at the first path part alone
        // would not reject it; the two dot-dot parts then climb out of that folder.
        if (road == Road::dotDot) members->append(Member::file(u"Vireko/../../escaped"_s, "x"));
        QByteArray zip = *UpdateArchive::zip(*members);

        // The feed is made from the finished zip, so the faults put into the folder or the member
        // list are covered by a matching feed. Those rows get past the archive check and fail at
        // the later step they are meant for.
        UpdateFeed feed = feedFor(zip, u"2.0"_s, 2, road == Road::wrongFeedKey ? keys.other : keys.feed);
        // This must follow feedFor, or the feed would describe the changed bytes. Flipping one bit
        // always alters the byte and keeps the archive's size, so the size cannot give the change
        // away.
        if (road == Road::tamperedArchive) zip[zip.size() / 2] = char(zip[zip.size() / 2] ^ 0x20);

        const QString work = dir.path() + u"/Updates"_s;
        // The public key is that of keys.feed in every row, which is why a feed signed with
        // keys.other is refused.
        const auto result = UpdateStage::stage(work, zip, feed, keys.feed.publicKey, running);
        const QString staging = UpdateStage::stagingFolder(work, 2);
        // The success row returns inside this block, because the checks after it dereference
        // failure.
        if (!failure) {
            QVERIFY(std::holds_alternative<QString>(result));
            QCOMPARE(std::get<QString>(result), staging + u"/Vireko"_s);
            QVERIFY(InstallFolder::identity(std::get<QString>(result), true).isValid);
            QVERIFY(!QFile::exists(staging + u"/Vireko.zip"_s));
            return;
        }
        QVERIFY(std::holds_alternative<UpdateFailure>(result));
        QCOMPARE(std::get<UpdateFailure>(result).kind, *failure);
        QVERIFY(!QFileInfo::exists(dir.path() + u"/escaped"_s));
        // Nothing touches the disk before the archive is known to be the one the feed names.
        if (*failure == Kind::verification && road != Road::olderBuildInArchive &&
            road != Road::otherVersionText)
            QVERIFY(!QFileInfo::exists(staging));
    }

    // A feed signed with the wrong key is offered for build 2, whose staging folder already holds
    // a file. That file must survive, so the folder may not be cleared before the feed has been
    // checked.
    void failedCheckLeavesAnEarlierStagingAlone()
    {
        QTemporaryDir dir;
        const Keys keys;
        const QString work = dir.path() + u"/Updates"_s;
        writeFile(UpdateStage::stagingFolder(work, 2) + u"/earlier"_s, "kept");
        const QByteArray zip = *UpdateArchive::zip({Member::directory(u"Vireko"_s)});
        const UpdateFeed feed = feedFor(zip, u"2.0"_s, 2, keys.other);
        QVERIFY(std::holds_alternative<UpdateFailure>(
            UpdateStage::stage(work, zip, feed, keys.feed.publicKey, dir.path())));
        QCOMPARE(readFile(UpdateStage::stagingFolder(work, 2) + u"/earlier"_s), QByteArray("kept"));
    }

    // The running copy is unsigned and gives no team to compare with, so a folder signed by
    // keys.other is accepted. The feed is still signed with the expected key.
    void runningCopyWithoutTeamAcceptsAnySignedCopy()
    {
        QTemporaryDir dir;
        const Keys keys;
        const QString running = dir.path() + u"/opt/Vireko"_s;
        makeInstallFolder(running, u"1.0"_s, 1, nullptr);
        makeInstallFolder(dir.path() + u"/release/Vireko"_s, u"2.0"_s, 2, &keys.other);
        const QByteArray zip = *UpdateArchive::zipFolder(dir.path() + u"/release/Vireko"_s);
        const UpdateFeed feed = feedFor(zip, u"2.0"_s, 2, keys.feed);
        QVERIFY(std::holds_alternative<QString>(
            UpdateStage::stage(dir.path() + u"/Updates"_s, zip, feed, keys.feed.publicKey, running)));
    }
};

VIREKO_TEST(UpdateStageTest)
#include "UpdateStageTest.moc"
