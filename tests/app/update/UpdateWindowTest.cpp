// The Software Update window: what each kind shows, what closing it means, and where it is placed.
#include "app/update/ReleaseNotesView.h"
#include "app/update/UpdateStatusView.h"
#include "app/update/UpdateView.h"
#include "tests/app/update/UpdateFixture.h"
#include "tests/support/TestRegistry.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;
using Kind = UpdateController::Phase::Kind;
using Release = UpdateFeed::Release;

namespace {

// The release list and the changelog flag are the parts that vary. Without the flag, changelogURL
// keeps its default, which the tests use for an offer with no changelog link.
UpdateFeed offered(QList<Release> releases, bool changelog)
{
    UpdateFeed feed;
    feed.version = u"2.0"_s;
    feed.build = 3;
    feed.releases = std::move(releases);
    if (changelog) feed.changelogURL = QUrl(u"https://vireko.example/changes"_s);
    return feed;
}

// findChildren searches the whole tree below the widget, so text inside nested release notes is
// found as well as the view's own labels. Empty labels are skipped.
QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts.append(label->text());
    return texts;
}

}  // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table first, and the slot
// of the same name then runs once per row, fetching its columns with QFETCH.
class UpdateWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offerShowsNewerReleasesOnly()
    {
        UpdateFixture f;
        UpdateController& controller = f.start();
        // Builds 3, 2 and 1 stand for the offered, an intermediate and the running release. The
        // middle one keeps its note in a group with an empty title and has no date, so both note
        // layouts are covered.
        const QList<Release> releases{Release(u"2.0"_s, 3, u"June 1"_s, {u"Newest note"_s}, {}),
                                      Release(u"1.5"_s, 2, std::nullopt, {}, {{u""_s, {u"Grouped note"_s}}}),
                                      Release(u"1.0"_s, 1, std::nullopt, {u"Running build's note"_s}, {})};
        controller.present(UpdateController::Phase::with(Kind::available, offered(releases, true)));
        auto* view = qobject_cast<UpdateView*>(controller.window()->view());
        // A failed QVERIFY returns from the test, so a view of another type ends here instead of
        // being dereferenced as null below.
        QVERIFY(view);
        QCOMPARE(view->headline()->text(), u"Vireko 2.0 is available"_s);
        QVERIFY(view->notes());
        QVERIFY(view->changelogLink());
        const QStringList texts = labelTexts(view);
        QVERIFY(texts.contains(u"You have 1.0."_s));
        QVERIFY(texts.contains(u"Newest note"_s) && texts.contains(u"June 1"_s) &&
                texts.contains(u"Grouped note"_s));
        QVERIFY(!texts.contains(u"Running build's note"_s));
        // Three releases went in and two notes views come out: builds 3 and 2 get one, build 1
        // gets none.
        QCOMPARE(view->findChildren<ReleaseNotesView*>().size(), 2);
        QVERIFY(view->installButton()->isDefault());
    }

    // Covers the two optional parts separately: first a changelog without releases, then a release
    // without a changelog. The view is fetched again after the second present() because that call
    // may have put another one in place.
    void offerWithoutNotesOrChangelog()
    {
        UpdateFixture f;
        UpdateController& controller = f.start();
        controller.present(UpdateController::Phase::with(Kind::available, offered({}, true)));
        QVERIFY(!qobject_cast<UpdateView*>(controller.window()->view())->notes());
        controller.present(UpdateController::Phase::with(
            Kind::available, offered({Release(u"2.0"_s, 3, std::nullopt, {u"n"_s}, {})}, false)));
        auto* view = qobject_cast<UpdateView*>(controller.window()->view());
        QVERIFY(view->notes());
        QVERIFY(!view->changelogLink());
    }

    // The ready column drives most expectations: the progress maximum, which button shows and
    // whether the window may be closed. The cancelEnabled column matters just while Cancel is
    // visible, so its value in the "ready" row is not compared.
    void statusFollowsThePhase_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("cancelEnabled");
        QTest::newRow("checking") << Kind::checking << u"Checking for updates…"_s << false << true;
        QTest::newRow("downloading") << Kind::downloading << u"Downloading update…"_s << false << true;
        QTest::newRow("installing") << Kind::installing << u"Installing update…"_s << false << false;
        QTest::newRow("ready") << Kind::ready << u"Ready to Install"_s << true << true;
    }
    void statusFollowsThePhase()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(bool, ready);
        QFETCH(bool, cancelEnabled);
        UpdateFixture f;
        UpdateController& controller = f.start();
        // Checking is presented first so that a status window exists. The pointer kept here is
        // then compared after the second present(), which proves that the window was reused and
        // not rebuilt.
        controller.present(UpdateController::Phase::of(Kind::checking));
        UpdateWindowController* window = controller.window();
        // Ready is the one row presented with a feed; the other three phases carry none.
        controller.present(kind == Kind::ready ? UpdateController::Phase::with(kind, offered({}, false))
                                               : UpdateController::Phase::of(kind));
        QCOMPARE(controller.window(), window);  // one status window follows every step
        auto* view = qobject_cast<UpdateStatusView*>(window->view());
        QCOMPARE(view->status()->text(), text);
        // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, which suits
        // steps of unknown length. Once ready, a maximum of 1 ends that.
        QCOMPARE(view->progress()->maximum(), ready ? 1 : 0);
        // isVisible() is true just when the parents are shown too, so this also needs present() to
        // have put the window on screen.
        QCOMPARE(view->installButton()->isVisible(), ready);
        QCOMPARE(view->cancelButton()->isVisible(), !ready);
        if (!ready) QCOMPARE(view->cancelButton()->isEnabled(), cancelEnabled);
        QCOMPARE(window->closable(), ready);
        QCOMPARE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint), ready);

        // Before it is ready the status window cannot be closed; when ready, closing it is "Later".
        window->QWidget::close();
        // With ready true the close clears the phase; with ready false the phase must survive the
        // attempt.
        QCOMPARE(controller.phase().has_value(), !ready);
    }

    // Closing by code and closing by the user must be told apart. If replacing the offer window
    // counted as "Later", the phase would be cleared in the middle of the move to downloading.
    void closingMeansLaterOnlyWhenTheUserDoesIt()
    {
        UpdateFixture f;
        UpdateController& controller = f.start();
        controller.present(UpdateController::Phase::with(Kind::available, offered({}, false)));
        // The controller replaces the offer with the status window: no "Later" on the way.
        controller.present(UpdateController::Phase::of(Kind::downloading));
        // The phase is optional, so it is tested before its kind is read.
        QVERIFY(controller.phase() && controller.phase()->kind == Kind::downloading);
        QCOMPARE(controller.window()->kind(), UpdateWindowController::Kind::status);

        controller.present(UpdateController::Phase::with(Kind::available, offered({}, false)));
        controller.window()->QWidget::close();  // the title bar's close button
        QVERIFY(!controller.phase());
        QVERIFY(!controller.window());
    }

    // The anchor passed to show() places a window that is being opened. For one already visible it
    // must be ignored, or a later show() would undo where the user dragged it.
    void visibleWindowStaysWhereItIs()
    {
        UpdateFixture f;
        UpdateController& controller = f.start();
        controller.present(UpdateController::Phase::of(Kind::checking));
        UpdateWindowController* window = controller.window();
        window->move(40, 50);
        // Taken after the move, so the comparison is with the moved position and not with the
        // initial placement.
        const QRect before = window->geometry();
        window->show(QRect(500, 500, 10, 10));
        QCOMPARE(window->geometry(), before);
    }

    // The window is centred on the anchor, then pushed inside the visible area. In the first row
    // the anchor's centre is (700, 450), and taking off half of 400x200 gives (500, 350). In the
    // second row centring gives x = 1870 - 200 = 1670, but the right edge at 1920 allows at most
    // 1520.
    void placement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("origin");
        const QSize window(400, 200);
        QTest::newRow("centred on the anchor") << window << QRect(600, 400, 200, 100) << QPoint(500, 350);
        QTest::newRow("right edge meets the screen's")
            << window << QRect(1850, 400, 40, 40) << QPoint(1520, 320);
        QTest::newRow("left edge") << window << QRect(0, 400, 40, 40) << QPoint(0, 320);
        QTest::newRow("below the top panel") << window << QRect(600, 0, 40, 40) << QPoint(420, 30);
        // Centring gives y = 1075 - 100 = 975. The visible area ends at 30 + 1050 = 1080, so a
        // height of 200 moves it up to 880.
        QTest::newRow("above the bottom") << window << QRect(600, 1070, 10, 10) << QPoint(405, 880);
        // Here the limits conflict: fitting the bottom would need y = 1080 - 2000 = -920, above
        // the area. The top limit wins, which keeps the title bar reachable at y = 30.
        QTest::newRow("taller than the screen: top edges meet")
            << QSize(400, 2000) << QRect(600, 500, 10, 10) << QPoint(405, 30);
    }
    void placement()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, anchor);
        QFETCH(QPoint, origin);
        // The area starts at y = 30, as under a top panel, so a mix-up of its origin with the
        // screen's (0, 0) shows up in the rows that touch the top.
        const QRect visible(0, 30, 1920, 1050);
        QCOMPARE(UpdateWindowController::placedOrigin(size, anchor, visible), origin);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated meta-object code has to be
// included after it, at the end.
VIREKO_TEST(UpdateWindowTest)
#include "UpdateWindowTest.moc"
