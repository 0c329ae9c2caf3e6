// The shelf's desktop hand-offs: opening only safe addresses, the file manager over a private session bus
// with a stand-in file manager, the trash in a temporary data folder, and the clipboard.
#include "app/platform/DesktopWorkspace.h"
#include "app/platform/QtClipboard.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace vireko;

// Answers ShowItems as a file manager would, remembering what it was asked.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Grows with each call and is not cleared, so comparing the whole list also catches an item
    // that was sent twice.
    QStringList shown;
public Q_SLOTS:
    // The slot's name and argument types form the method the bus offers, so renaming it or
    // changing a type would make the call fail to match. The second argument is accepted but
    // ignored.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// The cases share one temporary folder and one private bus. initTestCase sets up both before any
// case runs, and cleanupTestCase closes the two named connections before it ends the daemon.
class ShelfHandOffsTest : public QObject {
    Q_OBJECT
private:
    // Declared before bus_ and so destroyed after it: the daemon is gone before the folder is
    // removed.
    QTemporaryDir root_;
    QProcess bus_;
    QString address_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(root_.isValid());
        // The trash lives under this folder. It is redirected before any case runs, so the trash
        // case can look for its files below root_ and leaves the user's own trash alone.
        qputenv("XDG_DATA_HOME", (root_.path() + "/data").toUtf8());
        QVERIFY(QDir().mkpath(root_.path() + "/data"));
        // Without --nofork the daemon would detach, and terminate() would no longer reach it. The
        // address goes to standard output, where the next lines read it.
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus_.waitForStarted());
        // Waits for a whole line, so the address cannot be read half written. The newline that
        // comes with it is trimmed off.
        QTRY_VERIFY(bus_.canReadLine());
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
    }
    void cleanupTestCase()
    {
        // Qt keeps named connections open until they are closed by name, whatever happens to the
        // local copies.
        QDBusConnection::disconnectFromBus("shelf-client");
        QDBusConnection::disconnectFromBus("shelf-service");
        bus_.terminate();
        bus_.waitForFinished();
    }

    void mayOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://claude.ai/public/artifacts/1" << true;
        QTest::newRow("http") << "http://claude.ai/a" << false;
        QTest::newRow("local file") << "file:///tmp/a.png" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "vscode://file/etc" << false;
        QTest::newRow("smb") << "smb://server/share/a.png" << false;
        // The scheme alone is not enough: this address parses as https but its host is empty.
        QTest::newRow("https without host") << "https:///x" << false;
    }
    void mayOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(DesktopWorkspace::mayOpen(QUrl(url)), allowed);
    }

    void revealAsksTheFileManager()
    {
        // Two names give two separate connections, so the request really crosses the bus instead
        // of staying inside one connection.
        QDBusConnection service = QDBusConnection::connectToBus(address_, "shelf-service");
        QDBusConnection client = QDBusConnection::connectToBus(address_, "shelf-client");
        QVERIFY(service.isConnected() && client.isConnected());
        FakeFileManager manager;
        // The object is registered before the name is claimed, so whoever sees the name finds
        // something that answers.
        QVERIFY(service.registerObject("/org/freedesktop/FileManager1", &manager,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.FileManager1"));

        DesktopWorkspace workspace(client);
        workspace.reveal("/work/a b.png");
        QTRY_COMPARE(manager.shown, QStringList{"file:///work/a%20b.png"});

        // Without a file manager on the bus its folder goes to the desktop's opener instead.
        QVERIFY(service.unregisterService("org.freedesktop.FileManager1"));
        const QString bin = root_.path() + "/bin";
        const QString opened = root_.path() + "/opened";
        QVERIFY(QDir().mkpath(bin));
        QFile opener(bin + "/xdg-open");
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + ".part'\n/bin/mv '" +
                     QFile::encodeName(opened) + ".part' '" + QFile::encodeName(opened) + "'\n");
        // Closed before it is run: the content is flushed, and the system refuses to execute a
        // file that is still open for writing.
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        workspace.reveal("/work/a b.png");
        // PATH is put back only after the result appears, as the opener may still be starting when
        // reveal returns.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(opened), 30000);
        qputenv("PATH", path);
        QFile result(opened);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // The opener is given the folder, not the file. The script's printf adds no newline, so
        // the bytes match exactly.
        QCOMPARE(result.readAll(), QByteArray("/work"));
    }

    void trashSkipsFoldersAndMissingFiles()
    {
        const QString dir = root_.path() + "/originals";
        test::writeFile(dir + "/a.png", "a");
        test::writeFile(dir + "/b.png", "b");
        QDir().mkpath(dir + "/folder");
        // Of the three paths only a.png counts: the folder is left in place and the missing file
        // does not stop the others.
        QCOMPARE(DesktopWorkspace::moveToTrash({dir + "/a.png", dir + "/folder", dir + "/gone.png"}), 1);
        QVERIFY(!QFileInfo::exists(dir + "/a.png"));
        QVERIFY(QFileInfo::exists(dir + "/folder"));
        QVERIFY(QFileInfo::exists(root_.path() + "/data/Trash/files/a.png"));

        DesktopWorkspace().trash({dir + "/b.png"});  // on a worker thread
        // Without this wait the checks below could run before the worker has moved the file.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!QFileInfo::exists(dir + "/b.png"));
        QVERIFY(QFileInfo::exists(root_.path() + "/data/Trash/files/b.png"));
    }

    void clipboard()
    {
        QtClipboard clipboard;
        clipboard.setText("/store/a.png");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("/store/a.png"));
        const QString png = root_.path() + "/c.png";
        test::writeFile(png, test::makePng(40, 30));
        test::writeFile(root_.path() + "/broken.png", "not an image");
        // A file that cannot be decoded must be refused without touching the clipboard, so the
        // text set earlier is still there.
        QVERIFY(!clipboard.setImage(root_.path() + "/broken.png"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("/store/a.png"));
        QVERIFY(clipboard.setImage(png));
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
    }
};

VIREKO_TEST(ShelfHandOffsTest)
#include "ShelfHandOffsTest.moc"
