// The folder dialog: its accept label, where it opens, hidden folders, and what choosing or cancelling
// returns.
#include "app/settings/FolderPicker.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Runs `act` on the dialog once it is up, while choose() waits for it.
void whenShown(std::function<void(QFileDialog&)> act)
{
    // Made on the heap because whenShown() returns before choose() is even called. The timer then
    // ticks in the dialog's own event loop, looking every 10 ms for an active modal file dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before act runs, so act is called once even if it lets more events through.
        // deleteLater() is used because the timer is still emitting its signal here.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

}  // namespace

class FolderPickerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosingAFolder()
    {
        QTemporaryDir dir;
        const QString claude = dir.filePath(u".claude"_s);
        QVERIFY(QDir().mkpath(claude + u"/projects"_s));
        QString label;
        QString opened;
        bool hidden = false;
        whenShown([&](QFileDialog& dialog) {
            label = dialog.labelText(QFileDialog::Accept);
            opened = dialog.directory().absolutePath();
            hidden = dialog.filter().testFlag(QDir::Hidden);
            dialog.selectFile(claude + u"/projects"_s);
            // accept() is protected in QFileDialog, so it is invoked by name as a slot.
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        // Neither gone nor deeper exists, so the dialog is expected to open at .claude, the
        // nearest folder above them that does.
        const auto chosen = FolderPicker::choose(u"Use Folder"_s, FolderPicker::sessionsMessage,
                                                 claude + u"/gone/deeper"_s, true);
        QCOMPARE(label, u"Use Folder"_s);
        QCOMPARE(opened, claude);
        QVERIFY(hidden);
        QCOMPARE(chosen, claude + u"/projects"_s);
    }

    void cancellingGivesNothing()
    {
        // Starts as the opposite of the expected value, so the last check passes only if the
        // callback ran.
        bool hidden = true;
        whenShown([&](QFileDialog& dialog) {
            hidden = dialog.filter().testFlag(QDir::Hidden);
            dialog.reject();
        });
        QCOMPARE(FolderPicker::choose(u"Watch Folder"_s, std::nullopt, std::nullopt, false), std::nullopt);
        QVERIFY(!hidden);
    }
};

VIREKO_TEST(FolderPickerTest)
#include "FolderPickerTest.moc"
