// Signed install folders: a signed tree verifies, and every change to it after signing is caught.
#include "core/update/InstallFolder.h"
#include "tests/core/update/InstallFixtures.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

using Change = std::function<void(const QString& folder)>;
Q_DECLARE_METATYPE(Change)

class InstallFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signedFolderIsValidWithItsSignersTeam()
    {
        QTemporaryDir dir;
        const SigningKey key;
        makeInstallFolder(dir.path() + u"/Vireko"_s, u"1.0"_s, 1, &key);
        const BundleIdentity identity = InstallFolder::identity(dir.path() + u"/Vireko"_s, true);
        QVERIFY(identity.isValid);
        QCOMPARE(identity.teamID, BundleIdentity::teamIdentifier(key.publicKey));
        QVERIFY(InstallFolder::isInstallFolder(dir.path() + u"/Vireko"_s));
    }

    void changesAfterSigning_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("file content")
            << Change([](const QString& f) { writeFile(f + u"/lib/libvireko.so.1"_s, "x"); });
        QTest::newRow("exec bit dropped") << Change([](const QString& f) {
            QFile::setPermissions(f + u"/bin/vireko"_s, QFile::ReadOwner | QFile::WriteOwner);
        });
        QTest::newRow("file added") << Change([](const QString& f) { writeFile(f + u"/bin/extra"_s, "x"); });
        QTest::newRow("folder added") << Change([](const QString& f) { QDir(f).mkdir(u"share"_s); });
        QTest::newRow("file removed")
            << Change([](const QString& f) { QFile::remove(f + u"/lib/libvireko.so.1"_s); });
        QTest::newRow("link retargeted") << Change([](const QString& f) {
            QFile::remove(f + u"/lib/libvireko.so"_s);
            QFile::link(u"../bin/vireko"_s, f + u"/lib/libvireko.so"_s);
        });
        QTest::newRow("file replaced by link") << Change([](const QString& f) {
            QFile::remove(f + u"/lib/libvireko.so.1"_s);
            QFile::link(u"/etc/passwd"_s, f + u"/lib/libvireko.so.1"_s);
        });
        QTest::newRow("extra file beside the signature")
            << Change([](const QString& f) { writeFile(f + u"/.signature/notes"_s, "x"); });
        QTest::newRow("signature flipped") << Change([](const QString& f) {
            QByteArray sig = readFile(f + u"/.signature/manifest.sig"_s);
            sig[0] = char(sig[0] ^ 1);
            writeFile(f + u"/.signature/manifest.sig"_s, sig);
        });
        QTest::newRow("manifest edited") << Change([](const QString& f) {
            QByteArray text = readFile(f + u"/.signature/manifest.json"_s);
            text.replace("0755", "0775");
            writeFile(f + u"/.signature/manifest.json"_s, text);
        });
        QTest::newRow("signature missing")
            << Change([](const QString& f) { QFile::remove(f + u"/.signature/manifest.sig"_s); });
    }
    void changesAfterSigning()
    {
        QFETCH(Change, change);
        QTemporaryDir dir;
        const SigningKey key;
        const QString folder = dir.path() + u"/Vireko"_s;
        makeInstallFolder(folder, u"1.0"_s, 1, &key);
        change(folder);
        QVERIFY(!InstallFolder::identity(folder, true).isValid);
        // Without the check the team is still read from the manifest, as for the running copy.
        if (QFile::exists(folder + u"/.signature/manifest.sig"_s))
            QVERIFY(InstallFolder::identity(folder, false).isValid);
    }

    void unsignedFolderHasNoTeam()
    {
        QTemporaryDir dir;
        makeInstallFolder(dir.path() + u"/Vireko"_s, u"1.0"_s, 1, nullptr);
        QCOMPARE(InstallFolder::identity(dir.path() + u"/Vireko"_s, false), BundleIdentity{});
        QVERIFY(!InstallFolder::isInstallFolder(dir.path() + u"/Vireko"_s));
    }

    void resigningByAnotherKeyChangesTheTeam()
    {
        QTemporaryDir dir;
        const SigningKey first;
        const SigningKey second;
        const QString folder = dir.path() + u"/Vireko"_s;
        makeInstallFolder(folder, u"1.0"_s, 1, &first);
        QCOMPARE(InstallFolder::sign(folder, second.secretKey), QString());
        const BundleIdentity identity = InstallFolder::identity(folder, true);
        QVERIFY(identity.isValid);
        QCOMPARE(identity.teamID, BundleIdentity::teamIdentifier(second.publicKey));
    }

    void folderWithAPipeCannotBeSigned()
    {
        QTemporaryDir dir;
        const SigningKey key;
        const QString folder = dir.path() + u"/Vireko"_s;
        makeInstallFolder(folder, u"1.0"_s, 1, nullptr);
        QCOMPARE(mkfifo(QFile::encodeName(folder + u"/bin/pipe"_s).constData(), 0644), 0);
        QVERIFY(!InstallFolder::sign(folder, key.secretKey).isEmpty());
        QVERIFY(!QFile::exists(folder + u"/.signature/manifest.json"_s));
    }
};

VIREKO_TEST(InstallFolderTest)
#include "InstallFolderTest.moc"
