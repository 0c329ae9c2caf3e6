// Opening and showing files on a desktop that cannot: no opener on $PATH, an opener that fails, no file
// manager on the bus. The user is told each time, naming the file.
#include "app/platform/DesktopWorkspace.h"
#include "tests/support/TestRegistry.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class DesktopHandOffTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray oldPath_;

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        oldPath_ = qgetenv("PATH");
        QDir().mkpath(dir_->filePath(u"bin"_s));
        // Only our own folder: the system's xdg-open, if any, is out of reach.
        qputenv("PATH", QFile::encodeName(dir_->filePath(u"bin"_s)));
    }
    void cleanup() { qputenv("PATH", oldPath_); }

    void failuresAreTold_data()
    {
        QTest::addColumn<bool>("reveal");
        QTest::addColumn<int>("openerExit");  // -1: no opener at all
        QTest::newRow("open, no opener") << false << -1;
        QTest::newRow("open, opener fails") << false << 3;
        QTest::newRow("show in folder, no file manager nor opener") << true << -1;
        QTest::newRow("show in folder, no file manager, opener fails") << true << 4;
    }
    void failuresAreTold()
    {
        QFETCH(bool, reveal);
        QFETCH(int, openerExit);
        if (openerExit >= 0) {
            QFile opener(dir_->filePath(u"bin/xdg-open"_s));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write("#!/bin/sh\nexit " + QByteArray::number(openerExit) + "\n");
            opener.close();
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString file = dir_->filePath(u"report.pdf"_s);
        QFile(file).open(QIODevice::WriteOnly);
        auto told = std::make_shared<QStringList>();
        // A bus that was never connected: no file manager answers on it.
        DesktopWorkspace workspace(QDBusConnection(u"vireko-no-bus"_s),
                                   [told](const QString& text) { told->append(text); });
        if (reveal) {
            workspace.reveal(file);
        } else {
            QCOMPARE(workspace.open(QUrl::fromLocalFile(file)), openerExit >= 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(told->size(), 1, 30000);
        QCOMPARE(told->first(), reveal ? DesktopWorkspace::revealFailedText(u"report.pdf"_s)
                                       : DesktopWorkspace::openFailedText(u"report.pdf"_s));
        QVERIFY(told->first().contains(u"report.pdf"_s));
    }

    // What the end of the program waits for: every file of a delete reaches the trash.
    void trashMovesAreAwaited()
    {
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        QVERIFY(QDir().mkpath(dir_->filePath(u"data"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_->filePath(u"data"_s)));
        QStringList files;
        for (int i = 0; i < 200; ++i) {
            files.append(dir_->filePath(u"item-%1.png"_s.arg(i)));
            QFile(files.last()).open(QIODevice::WriteOnly);
        }
        {
            DesktopWorkspace workspace(QDBusConnection(u"vireko-no-bus"_s), [](const QString&) {});
            workspace.trash(files);
            QVERIFY(workspace.finishTrash(60000));
            for (const QString& file : files)
                QVERIFY(!QFile::exists(file));
        }
        QCOMPARE(QDir(dir_->filePath(u"data/Trash/files"_s)).entryList(QDir::Files).size(), files.size());
        if (oldData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    }
};

VIREKO_TEST(DesktopHandOffTest)
#include "DesktopHandOffTest.moc"
