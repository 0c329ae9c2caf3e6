// The update controller's decisions: manual and scheduled checks, skip, later and reopen, the reminder
// the tray shows, the alerts and their buttons, and what the install script left behind.
#include "app/update/UpdateAlert.h"
#include "core/update/InstallScript.h"
#include "tests/app/update/UpdateFixture.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;
using Kind = UpdateController::Phase::Kind;

namespace {

// Tests the phase for presence first, as there is none while nothing is showing or running.
bool phaseIs(const UpdateController& controller, Kind kind)
{
    return controller.phase() && controller.phase()->kind == kind;
}

QStringList buttonTexts(const UpdateAlert* alert)
{
    QStringList texts;
    for (QAbstractButton* button : alert->box()->buttons())
        texts.append(button->text());
    return texts;
}

// A release of build 2 served at /feed.json and /Vireko.zip.
void serveRelease(UpdateFixture& f, qint64 build = 2)
{
    // The version stays "2.0" whatever the build, so a feed with build 1 shows that the build
    // number decides and not the version text.
    f.makeFolder(f.releases + u"/Vireko"_s, u"2.0"_s, build, f.teamKey);
    f.serve(f.zipOf(f.releases + u"/Vireko"_s), u"2.0"_s, build, f.feedKey);
}

}  // namespace

class UpdateControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without a feed URL a manual check falls back to opening the website and still emits checked
    // once, while a scheduled check does nothing at all.
    void unconfiguredBuildOpensTheWebsite()
    {
        UpdateFixture f;
        UpdateController& controller = f.start(false);
        QSignalSpy checked(&controller, &UpdateController::checked);
        QVERIFY(controller.unavailable());
        controller.checkNow();
        QCOMPARE(f.opened, QList<QUrl>{QUrl(u"https://vireko.example/"_s)});
        QCOMPARE(checked.size(), 1);
        controller.checkIfDue(true);
        // Leaves time for a request started by mistake to reach the server; the connection count
        // would show it even before any headers arrived.
        QTest::qWait(50);
        QCOMPARE(f.server.connections(), 0);
        QVERIFY(!controller.phase());
    }

    void upToDate()
    {
        UpdateFixture f;
        serveRelease(f, 1);
        // A reminder left over from an earlier offer of build 2. The feed now offers build 1, the
        // same as the running one, so the check has to withdraw the reminder, both in memory and
        // in the defaults.
        f.defaults->update({{u"updateWaitingVersion"_s, u"2.0"_s}, {u"updateWaitingBuild"_s, 2}});
        UpdateController& controller = f.start();
        QVERIFY(controller.reminder());
        QSignalSpy reminder(&controller, &UpdateController::reminderChanged);

        controller.checkIfDue(true);
        QTRY_COMPARE(f.server.requests().size(), 1);
        // The server records the request before the client has read the answer, so the reminder
        // needs a wait of its own; the checks after it rely on the answer having been handled.
        QTRY_VERIFY(!controller.reminder());
        QVERIFY(!controller.phase());  // a scheduled check shows nothing
        QCOMPARE(reminder.size(), 1);
        QVERIFY(!f.defaults->value(u"updateWaitingBuild"_s));
        QVERIFY(f.defaults->value(u"updateLastCheck"_s)->date());

        // The same feed asked for by hand: now the result is shown, although the scheduled check a
        // moment ago was silent.
        controller.checkNow();
        QTRY_VERIFY(phaseIs(controller, Kind::upToDate));
        QCOMPARE(controller.alert()->box()->text(), u"You're up to date!"_s);
        QCOMPARE(controller.alert()->box()->informativeText(),
                 u"Vireko 1.0 is currently the newest version available."_s);
        QCOMPARE(buttonTexts(controller.alert()), QStringList{u"OK"_s});
        controller.alert()->press(0);
        QVERIFY(!controller.phase());
        QVERIFY(!controller.alert());
    }

    void failedChecks_data()
    {
        // Status 0 marks the stalled row: the server then answers 200 but sends only the first 16
        // of the 30 body bytes. The other rows send complete answers with the given status.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error")
            << 500 << u"The update information couldn't be read. Try again later."_s;
        QTest::newRow("no content") << 204 << u"The update information couldn't be read. Try again later."_s;
        QTest::newRow("stalled")
            << 0 << u"Vireko couldn't reach the update server. Check your connection and try again."_s;
    }
    void failedChecks()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        UpdateFixture f;
        // Must be set before start(), which copies it into the controller's host. The short limit
        // ends the stalled row quickly, well inside the 5 second waits below.
        f.transferTimeoutMs = 300;
        f.server.answer("/feed.json",
                        {status ? status : 200,
                         status == 204 ? QByteArray() : QByteArray("{\"version\": \"2.0\", \"build\": 2}"),
                         status ? LocalServer::Mode::whole : LocalServer::Mode::stalled});
        UpdateController& controller = f.start();
        QSignalSpy checked(&controller, &UpdateController::checked);

        controller.checkIfDue(true);
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 5000);
        QVERIFY(!controller.phase());
        // A failed check stores no date, so the next scheduled one is due at once. Were a date
        // kept, the second checkIfDue() below could find nothing due, and the wait for a second
        // checked signal would run out.
        QVERIFY(!f.defaults->value(u"updateLastCheck"_s));
        controller.checkIfDue(true);  // still due
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 2, 5000);

        // Only the check asked for by hand tells the user about the failure; the two scheduled
        // ones left no phase.
        controller.checkNow();
        QTRY_VERIFY_WITH_TIMEOUT(phaseIs(controller, Kind::failed), 5000);
        QCOMPARE(controller.phase()->title, u"Vireko couldn't check for updates"_s);
        QCOMPARE(controller.phase()->message, message);
        QCOMPARE(buttonTexts(controller.alert()), QStringList{u"OK"_s});
    }

    // Skipping stores the build number and clears the reminder. A later scheduled check passes
    // over that build in silence, while a manual check offers it again and brings the reminder
    // back.
    void skippedBuildIsOfferedOnlyOnRequest()
    {
        UpdateFixture f;
        serveRelease(f);
        UpdateController& controller = f.start();
        controller.checkIfDue(true);
        QTRY_VERIFY(phaseIs(controller, Kind::available));  // a scheduled check opens the offer by itself
        controller.skip();
        QVERIFY(!controller.phase());
        QVERIFY(!controller.reminder());
        QCOMPARE(f.defaults->value(u"updateSkippedBuild"_s)->whole(), 2);

        // Two days on, so that a scheduled check is due again after the successful one above. The
        // controller sees the change because its clock callback reads this field on each call.
        f.now = f.now + 2 * 86400.0;
        QSignalSpy checked(&controller, &UpdateController::checked);
        controller.checkIfDue(true);
        // Waits for the end of the check; looking at the phase straight away would pass before the
        // answer had come.
        QTRY_COMPARE(checked.size(), 1);
        QVERIFY(!controller.phase());
        QVERIFY(!controller.reminder());

        controller.checkNow();
        QTRY_VERIFY(phaseIs(controller, Kind::available));
        QCOMPARE(controller.reminder(), (UpdateReminder{u"2.0"_s, 2}));
    }

    // Putting an offer off hides the phase but keeps what was found, so reopen() returns to the
    // same step, be it available or ready, without asking the server.
    void laterKeepsTheReminderAndReopenShowsTheOfferAgain()
    {
        UpdateFixture f;
        serveRelease(f);
        UpdateController& controller = f.start();
        controller.checkNow();
        QTRY_VERIFY(phaseIs(controller, Kind::available));
        // Taken before later() and reopen(), so that an equal count afterwards proves the offer
        // came from memory.
        const int requests = f.server.requests().size();
        controller.later();
        QVERIFY(!controller.phase());
        QVERIFY(controller.reminder());
        controller.reopen();
        QVERIFY(phaseIs(controller, Kind::available));
        QCOMPARE(f.server.requests().size(), requests);

        controller.download();
        QTRY_VERIFY(phaseIs(controller, Kind::ready));
        controller.later();
        controller.reopen();
        QVERIFY(phaseIs(controller, Kind::ready));
        // The same build found again is shown as ready, not downloaded twice.
        controller.dismiss();
        controller.checkNow();
        QTRY_VERIFY(phaseIs(controller, Kind::ready));
    }

    void reopenAfterARestartChecksAgain()
    {
        UpdateFixture f;
        serveRelease(f);
        // Only the defaults know of the offer here, as after a restart: the new controller has the
        // reminder but not the feed, so reopen() has to start with a check instead of showing the
        // offer directly.
        f.defaults->update({{u"updateWaitingVersion"_s, u"2.0"_s}, {u"updateWaitingBuild"_s, 2}});
        UpdateController& controller = f.start();
        QCOMPARE(UpdateController::storedReminder(*f.defaults, 1), (UpdateReminder{u"2.0"_s, 2}));
        controller.reopen();
        QVERIFY(phaseIs(controller, Kind::checking));
        QTRY_VERIFY(phaseIs(controller, Kind::available));
    }

    void checkDuringADownloadDoesNothingAndDismissCancelsIt()
    {
        UpdateFixture f;
        serveRelease(f);
        UpdateController& controller = f.start();
        controller.checkNow();
        QTRY_VERIFY(phaseIs(controller, Kind::available));
        // Swapped in after the feed was fetched. The client gets 16 of 4096 bytes and then waits,
        // and with the fixture's default limit of 20 seconds the download stays open for the whole
        // test.
        f.server.answer("/Vireko.zip", {200, QByteArray(4096, 'z'), LocalServer::Mode::stalled});
        controller.download();
        // The feed and the archive. Waiting for the second request makes sure the transfer is
        // really under way before checkNow() and reopen() try to disturb it.
        QTRY_VERIFY(f.server.requests().size() == 2);
        controller.checkNow();
        controller.reopen();
        QVERIFY(phaseIs(controller, Kind::downloading));
        QVERIFY(controller.busy());
        controller.dismiss();
        QVERIFY(!controller.busy());
        QVERIFY(!controller.phase());
        // Gives a late reply from the cancelled transfer time to arrive; it must not bring up a
        // failure after the user has dismissed the download.
        QTest::qWait(100);
        QVERIFY(!controller.phase());
        QCOMPARE(f.server.requests().size(), 2);
    }

    void needsNewerSystem()
    {
        UpdateFixture f;
        // Just below the 2.31 that serve() writes into the feed. The alert still says 2.36,
        // because start() passes the displayed version as a separate fixed text, and only this
        // number takes part in the comparison.
        f.system = {2, 30, 0};
        serveRelease(f);
        UpdateController& controller = f.start();
        controller.checkNow();
        QTRY_VERIFY(phaseIs(controller, Kind::needsNewerSystem));
        QCOMPARE(controller.alert()->box()->text(), u"Vireko 2.0 needs a newer system"_s);
        QCOMPARE(controller.alert()->box()->informativeText(),
                 u"It needs glibc 2.31 or later. You're on 2.36."_s);
        // A build that can't run here must not leave a reminder in the tray.
        QVERIFY(!controller.reminder());
    }

    // Uses present() to show phases directly, without a server. In an offer the feed's changelog
    // link is used; in the other alerts shown here the button depends on the build's own link, and
    // a failure has no such button even when that link is set.
    void versionHistoryButtonNeedsAChangelog()
    {
        UpdateFixture f;
        UpdateController& controller = f.start();
        UpdateFeed feed;
        feed.version = u"2.0"_s;
        feed.build = 2;
        feed.changelogURL = QUrl(u"https://vireko.example/changes"_s);
        // Outside an offer only the build's own link counts, and this build has none.
        controller.present(UpdateController::Phase::with(Kind::needsNewerSystem, feed));
        QCOMPARE(buttonTexts(controller.alert()), QStringList{u"OK"_s});
        controller.present(UpdateController::Phase::with(Kind::available, feed));
        QCOMPARE(controller.changelogURL(), feed.changelogURL);

        f.changelog = QUrl(u"https://vireko.example/changelog"_s);
        // This destroys the first controller, so the reference above must not be used from here
        // on.
        UpdateController& linked = f.start();
        linked.present(UpdateController::Phase::of(Kind::upToDate));
        QCOMPARE(buttonTexts(linked.alert()), (QStringList{u"OK"_s, u"Version History"_s}));
        // The second button opens the link and also ends the phase, just as OK would.
        linked.alert()->press(1);
        QCOMPARE(f.opened, QList<QUrl>{*f.changelog});
        QVERIFY(!linked.phase());
        linked.present(UpdateController::Phase::failed(u"t"_s, u"m"_s));
        QCOMPARE(buttonTexts(linked.alert()), QStringList{u"OK"_s});
    }

    // QMessageBox takes a lone button as its Escape button, but with two it may find none and then
    // ignores both Escape and the title bar. So each way of closing is run with one button and
    // with two.
    void closingAnAlertDismissesIt_data()
    {
        QTest::addColumn<bool>("twoButtons");
        QTest::addColumn<bool>("escape");
        QTest::newRow("one button, title bar") << false << false;
        QTest::newRow("one button, Escape") << false << true;
        QTest::newRow("two buttons, title bar") << true << false;
        QTest::newRow("two buttons, Escape") << true << true;
    }
    void closingAnAlertDismissesIt()
    {
        QFETCH(bool, twoButtons);
        QFETCH(bool, escape);
        UpdateFixture f;
        // The link adds the Version History button and has to be in place before start() copies
        // it.
        if (twoButtons) f.changelog = QUrl(u"https://vireko.example/changelog"_s);
        UpdateController& controller = f.start();
        QSignalSpy phases(&controller, &UpdateController::phaseChanged);
        controller.present(UpdateController::Phase::of(Kind::upToDate));
        QCOMPARE(buttonTexts(controller.alert()).size(), twoButtons ? 2 : 1);
        QMessageBox* box = controller.alert()->box();
        QVERIFY(box->isVisible());
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
        QVERIFY(!box->isVisible());
        QVERIFY(!controller.phase());
        QVERIFY(!controller.alert());
        // One signal for showing the alert and one for closing it; a third would mean that the
        // closing was handled twice.
        QCOMPARE(phases.size(), 2);
        // Closing is neither button: the version history stays closed.
        QVERIFY(f.opened.isEmpty());
        // The next check's answer shows again, as nothing is thought to be showing.
        controller.present(UpdateController::Phase::of(Kind::upToDate));
        QVERIFY(controller.alert() && controller.alert()->box()->isVisible());
    }

    void reportsAFailedSwapAfterTheRelaunch()
    {
        UpdateFixture f;
        // Stands in for the install script, which leaves a word in this file when the swap fails.
        writeFile(InstallScript::statusPath(f.support + u"/Updates"_s), "trash\n");
        UpdateController& controller = f.start();
        controller.reportInstallOutcome();
        QVERIFY(phaseIs(controller, Kind::failed));
        QCOMPARE(controller.phase()->title, u"Vireko couldn't install the update"_s);
        QVERIFY(controller.phase()->message.contains(u"Trash"_s));
        controller.dismiss();
        // The outcome is reported once: a second call finds nothing more to tell, so the user
        // doesn't get the same failure again.
        controller.reportInstallOutcome();
        QVERIFY(!controller.phase());
    }
};

VIREKO_TEST(UpdateControllerTest)
#include "UpdateControllerTest.moc"
