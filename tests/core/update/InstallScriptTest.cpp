// Handing over to the install script: the checks made before quitting, and the script itself run against
// real folders, including the failures after which the old copy must be back and running.
#include "core/update/InstallFolder.h"
#include "core/update/InstallScript.h"
#include "tests/core/update/InstallFixtures.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1798300800, Qt::UTC);

struct Scene {
    QTemporaryDir dir;
    SigningKey key;
    QString work = dir.path() + u"/data/Vireko/Updates"_s;
    QString optName = u"opt"_s;
    QString target;
    QString staged = work + u"/staging-2/Vireko"_s;
    QString trash = dir.path() + u"/data/Trash"_s;
    QString marker = dir.path() + u"/marker"_s;

    explicit Scene(const QString& opt = u"opt"_s)
        : optName(opt), target(dir.path() + u'/' + opt + u"/Vireko"_s)
    {
        makeInstallFolder(target, u"1.0"_s, 1, &key);
        makeInstallFolder(staged, u"2.0"_s, 2, &key);
    }
};

enum class Breakage { none, copy, trash, finalRename, oddPath };

}  // namespace

Q_DECLARE_METATYPE(Breakage)

class InstallScriptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesBeforeQuitting_data()
    {
        QTest::addColumn<std::function<QString(Scene&)>>("arrange");  // returns the target to pass
        QTest::newRow("folder without bundle file") << std::function<QString(Scene&)>([](Scene& s) {
            QFile::remove(s.target + u"/vireko-bundle.json"_s);
            return s.target;
        });
        QTest::newRow("unsigned folder") << std::function<QString(Scene&)>([](Scene& s) {
            QDir(s.target + u"/.signature"_s).removeRecursively();
            return s.target;
        });
        QTest::newRow("a home folder")
            << std::function<QString(Scene&)>([](Scene& s) { return s.dir.path(); });
        QTest::newRow("link to the install folder") << std::function<QString(Scene&)>([](Scene& s) {
            QFile::link(s.target, s.dir.path() + u"/Vireko-link"_s);
            return s.dir.path() + u"/Vireko-link"_s;
        });
        QTest::newRow("Trash cannot be made") << std::function<QString(Scene&)>([](Scene& s) {
            writeFile(s.trash, "a file where the Trash should be");
            return s.target;
        });
    }
    void refusesBeforeQuitting()
    {
        QFETCH(std::function<QString(Scene&)>, arrange);
        Scene scene;
        const QString target = arrange(scene);
        const auto result = InstallScript::prepare(scene.work, scene.staged, target, scene.trash, 1, now);
        QVERIFY(std::holds_alternative<UpdateFailure>(result));
        QCOMPARE(std::get<UpdateFailure>(result), UpdateFailure::notWritable(scene.staged));
        QVERIFY(!QFile::exists(scene.work + u"/install.sh"_s));
        QVERIFY(InstallFolder::isInstallFolder(scene.target) || !QFile::exists(scene.target + u"/bin"_s) ||
                QFile::exists(scene.target + u"/bin/vireko"_s));
    }

    void reservesTheTrashEntry()
    {
        Scene scene;
        QDir().mkpath(scene.trash + u"/files/Vireko 1798300800"_s);  // taken by an earlier update
        const auto result =
            InstallScript::prepare(scene.work, scene.staged, scene.target, scene.trash, 42, now);
        QVERIFY(std::holds_alternative<InstallScript::Launch>(result));
        const auto& launch = std::get<InstallScript::Launch>(result);
        const QString name = u"Vireko 1798300800 2"_s;
        QCOMPARE(launch.program, u"/bin/sh"_s);
        QCOMPARE(launch.arguments, (QStringList{scene.work + u"/install.sh"_s, u"42"_s, scene.staged,
                                                scene.target, scene.trash + u"/files/"_s + name,
                                                scene.trash + u"/info/"_s + name + u".trashinfo"_s,
                                                scene.work + u"/install-status"_s}));
        QCOMPARE(readFile(scene.work + u"/install.sh"_s), InstallScript::text().toUtf8());
        const QByteArray info = readFile(scene.trash + u"/info/"_s + name + u".trashinfo"_s);
        QVERIFY(info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(scene.target, "/") +
                                "\nDeletionDate="));
    }

    void scriptSwapsOrPutsTheOldCopyBack_data()
    {
        QTest::addColumn<Breakage>("breakage");
        QTest::newRow("installs") << Breakage::none;
        QTest::newRow("copy fails") << Breakage::copy;
        QTest::newRow("move to the Trash fails") << Breakage::trash;
        QTest::newRow("renaming the new copy into place fails") << Breakage::finalRename;
        QTest::newRow("path with quotes and a command") << Breakage::oddPath;
    }
    void scriptSwapsOrPutsTheOldCopyBack()
    {
        QFETCH(Breakage, breakage);
        // Paths reach the script as arguments, never as script text, so nothing in them runs.
        Scene scene(breakage == Breakage::oddPath ? u"o p't \"$(touch pwned)\" `touch pwned2`"_s : u"opt"_s);
        const auto prepared =
            InstallScript::prepare(scene.work, scene.staged, scene.target, scene.trash, 1, now);
        QVERIFY(std::holds_alternative<InstallScript::Launch>(prepared));
        QStringList args = std::get<InstallScript::Launch>(prepared).arguments;
        const QString trashEntry = args[4];
        const QString infoFile = args[5];
        if (breakage == Breakage::copy) QDir(scene.staged).removeRecursively();
        if (breakage == Breakage::trash) {
            writeFile(scene.dir.path() + u"/plain-file"_s, "x");
            args[4] = scene.dir.path() + u"/plain-file/Vireko"_s;
        }

        // The running copy is stood in for by a short-lived process the script has to outwait.
        QProcess running;
        running.start(u"/bin/sleep"_s, {u"0.4"_s});
        QVERIFY(running.waitForStarted());
        args[1] = QString::number(running.processId());

        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VIREKO_TEST_MARKER"_s, scene.marker);
        env.insert(u"next"_s, scene.dir.path());  // an inherited variable must not steer the script
        if (breakage == Breakage::finalRename) {
            // A copy that reports success but leaves nothing to rename, once the old copy is in the Trash.
            const QString shims = scene.dir.path() + u"/shims"_s;
            QVERIFY(QDir().mkpath(shims));
            writeFile(shims + u"/cp"_s, "#!/bin/sh\nexit 0\n");
            QFile(shims + u"/cp"_s).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(u"PATH"_s, shims + u':' + env.value(u"PATH"_s));
        }
        script.setProcessEnvironment(env);
        script.start(u"/bin/sh"_s, args);
        QVERIFY(script.waitForStarted());
        // Events keep flowing while we wait, so the finished stand-in is reaped and stops answering kill -0.
        QTRY_VERIFY_WITH_TIMEOUT(script.state() == QProcess::NotRunning, 20000);
        QCOMPARE(running.state(), QProcess::NotRunning);

        const QString status = scene.work + u"/install-status"_s;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(scene.marker), 5000);
        const QStringList leftovers =
            QDir(scene.dir.path() + u'/' + scene.optName).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        QCOMPARE(leftovers, QStringList{u"Vireko"_s});
        QVERIFY(InstallFolder::identity(scene.target, true).isValid);
        QVERIFY(!QFile::exists(u"pwned"_s) && !QFile::exists(scene.dir.path() + u"/pwned"_s));
        QVERIFY(!QFile::exists(u"/pwned"_s) && !QFile::exists(u"/pwned2"_s));
        if (breakage == Breakage::none || breakage == Breakage::oddPath) {
            QCOMPARE(script.exitCode(), 0);
            QTRY_COMPARE(readFile(scene.marker), QByteArray("2.0\n"));
            QCOMPARE(readFile(scene.target + u"/vireko-bundle.json"_s),
                     readFile(trashEntry + u"/vireko-bundle.json"_s)
                         .replace("1.0", "2.0")
                         .replace("\"1\"", "\"2\""));
            QVERIFY(InstallFolder::identity(trashEntry, true).isValid);
            QVERIFY(QFile::exists(infoFile));
            QVERIFY(!QFileInfo::exists(scene.work + u"/staging-2"_s));
            QVERIFY(!QFile::exists(status));
            return;
        }
        QCOMPARE(script.exitCode(), 1);
        QTRY_COMPARE(readFile(scene.marker), QByteArray("1.0\n"));
        QVERIFY(!QFile::exists(infoFile));
        QVERIFY(!QFileInfo::exists(trashEntry));
        QCOMPARE(readFile(status),
                 breakage == Breakage::trash ? QByteArray("trash\n") : QByteArray("copy\n"));
        const auto message = InstallScript::takeStatus(scene.work);
        QVERIFY(message);
        QCOMPARE(message->contains(u"Trash"_s), breakage == Breakage::trash);
        QVERIFY(!QFile::exists(status));
        QVERIFY(!InstallScript::takeStatus(scene.work));
    }
};

VIREKO_TEST(InstallScriptTest)
#include "InstallScriptTest.moc"
