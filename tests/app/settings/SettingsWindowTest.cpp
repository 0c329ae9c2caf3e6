// The settings window: its size rules, the sidebar and the remembered pane, showing and closing.
#include "app/platform/AppActivation.h"
#include "app/settings/PaneView.h"
#include "app/settings/SettingsWidgets.h"
#include "app/settings/SettingsWindow.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

class FakeActivation final : public AppActivation {
public:
    // The window asks this to learn whether the application is in front; the flag is changed by
    // activate() and returnTo(), or by a test directly.
    bool isActive() const override { return active; }
    // Gives nothing while we are in front, since there is then no other application to go back to.
    std::optional<Window> frontmost() override { return active ? std::nullopt : front; }
    void activate(QWidget* window) override
    {
        // Set before show(), which reads it, so the window counts as visible without appearing on
        // the screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        active = true;
    }
    void returnTo(Window window) override
    {
        // Every hand-over is kept in order, so a test can tell one from none or from two.
        returned.push_back(window);
        active = false;
    }

    bool active = false;
    std::optional<Window> front;
    std::vector<Window> returned;
};

using Pane = SettingsWindowService::Pane;

}  // namespace

// Each test hands the window a fixture, a counting updater and a fake activation by reference, so
// these are declared first and outlive it. show() takes a pane to open, or nothing to keep the
// current one. A stored frame has to be written before the window is constructed, because the
// constructor applies it.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widthIsFixedAndHeightOnlyGrows()
    {
        test::SettingsFixture f(u"size"_s);
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        QCOMPARE(window.size(), QSize(810, 660));
        QCOMPARE(window.minimumSize(), QSize(810, 660));
        QCOMPARE(window.maximumWidth(), 810);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        window.show(std::nullopt);
        // Qt holds a resize within the minimum and maximum size. 1000 × 500 becomes 810 × 660, and
        // 700 × 900 becomes 810 × 900, so only the height can change.
        window.resize(1000, 500);
        QCOMPARE(window.size(), QSize(810, 660));
        window.resize(700, 900);
        QCOMPARE(window.size(), QSize(810, 900));
    }

    void aStoredFrameLowerThanTheMinimumGrows()
    {
        test::SettingsFixture f(u"frame"_s);
        // A corner the window fits at on the test screen, which is hardly wider than the window.
        const QPoint corner = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(0, 60);
        // The text holds x, y, width and height. Width 900 and height 300 are both corrected, to
        // 810 and 660, while the position is kept.
        f.defaults.set(SettingsWindow::frameKey,
                       DefaultsValue(u"%1 %2 900 300"_s.arg(corner.x()).arg(corner.y())));
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        QCOMPARE(window.size(), QSize(810, 660));
        QCOMPARE(window.pos(), corner);
    }

    void aFrameSavedOnAScreenThatIsGoneOpensOnThisOne_data()
    {
        QTest::addColumn<QPoint>("saved");
        QTest::newRow("right of every screen") << QPoint(5000, 100);
        QTest::newRow("above and left") << QPoint(-3000, -2000);
        QTest::newRow("mostly off the bottom") << QPoint(0, 100000);
    }
    void aFrameSavedOnAScreenThatIsGoneOpensOnThisOne()
    {
        QFETCH(QPoint, saved);
        test::SettingsFixture f(u"gone"_s);
        f.defaults.set(SettingsWindow::frameKey, DefaultsValue(u"%1 %2 810 700"_s.arg(saved.x()).arg(saved.y())));
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        // Only the position is corrected; the saved height of 700 is allowed and stays.
        QCOMPARE(window.size(), QSize(810, 700));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame(window.pos(), window.size());
        // As much of it as the screen can hold is on the screen, its corner first.
        QVERIFY(area.contains(frame.topLeft()));
        // The visible part must be as large as the screen permits. On an area 800 wide, the width
        // of 810 is bounded to 800 and the last 10 may hang over the edge.
        QCOMPARE(area.intersected(frame).size(), frame.size().boundedTo(area.size()));
    }

    void typingIsKeptWhenThePaneChangesOrTheWindowCloses_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("another pane") << false;
        QTest::newRow("window closed") << true;
    }
    void typingIsKeptWhenThePaneChangesOrTheWindowCloses()
    {
        QFETCH(bool, closeWindow);
        test::SettingsFixture f(u"typing"_s);
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        window.show(Pane::shelf);
        // Takes the second number field of the pane. value() gives null if there are fewer, and
        // the accessible name below confirms that it is the right one.
        auto* retention = window.paneView()->findChildren<WholeNumberField*>().value(1);
        QVERIFY(retention);
        QCOMPARE(retention->field()->accessibleName(), u"Days"_s);
        retention->field()->setFocus();
        retention->field()->selectAll();
        QTest::keyClicks(retention->field(), u"12"_s);
        // Typing alone writes nothing, so a change seen later comes from leaving the pane or
        // closing the window.
        QCOMPARE(f.settings.prefs().retentionDays, qint64(30));
        if (closeWindow)
            window.close();
        else
            QTest::mouseClick(window.sidebarRows()[4], Qt::LeftButton);
        // Checked without waiting: the number must be written before the click or close() returns,
        // while its field still exists.
        QCOMPARE(f.settings.prefs().retentionDays, qint64(12));
        QCOMPARE(f.stored(u"retentionDays"_s)->whole(), std::optional<qint64>(12));
    }

    void sidebarListsThePanesWithAboutLast()
    {
        test::SettingsFixture f(u"sidebar"_s);
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        QStringList titles;
        for (SidebarRow* row : window.sidebarRows())
            titles << row->text();
        QCOMPARE(titles, (QStringList{u"General"_s, u"Displays"_s, u"Shelf"_s, u"Files"_s, u"Folders"_s,
                                      u"About"_s}));
        window.show(std::nullopt);
        // About sits at the foot of the sidebar, below the empty space.
        QVERIFY(window.sidebarRows().last()->y() > window.sidebarRows()[4]->y() + 200);
    }

    void clickingARowSelectsAndStoresItsPane()
    {
        test::SettingsFixture f(u"click"_s);
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        window.show(std::nullopt);
        QCOMPARE(window.paneTitle(), u"General"_s);
        QTest::mouseClick(window.sidebarRows()[4], Qt::LeftButton);
        QCOMPARE(window.paneTitle(), u"Folders"_s);
        QVERIFY(window.sidebarRows()[4]->isChecked());
        QVERIFY(!window.sidebarRows()[0]->isChecked());
        QCOMPARE(f.stored(SettingsNavigation::paneKey)->text(), u"folders"_s);
        // A new window, as after a relaunch, opens on it.
        SettingsWindow again(f.adapter, updates, activation);
        // Both windows share the fixture's store, so the second can know the choice only from what
        // the first wrote.
        QCOMPARE(again.paneTitle(), u"Folders"_s);
    }

    void aPaneChangeBuildsThePaneAfreshAndClearsTheFocus()
    {
        test::SettingsFixture f(u"fresh"_s);
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        window.show(Pane::files);
        // QPointer turns null when the pane is deleted. Comparing plain addresses would not do,
        // because a new pane may be given the old one's address.
        QPointer<PaneView> first = window.paneView();
        auto* field = first->findChild<QLineEdit*>();
        field->setFocus();
        // Files again: the same pane stays, only the focus goes.
        QTest::mouseClick(window.sidebarRows()[3], Qt::LeftButton);
        QCOMPARE(window.paneView(), first.data());
        QTRY_VERIFY(!window.focusWidget() || !window.focusWidget()->inherits("QLineEdit"));
        // Away to Folders and back, since a click on the pane already open keeps it.
        QTest::mouseClick(window.sidebarRows()[4], Qt::LeftButton);
        QTest::mouseClick(window.sidebarRows()[3], Qt::LeftButton);
        QVERIFY(first.isNull());
        QCOMPARE(window.paneTitle(), u"Files"_s);
    }

    void showWithAPaneSelectsItWithoutKeeps()
    {
        test::SettingsFixture f(u"show"_s);
        test::CountingUpdates updates;
        FakeActivation activation;
        SettingsWindow window(f.adapter, updates, activation);
        window.show(Pane::about);
        QCOMPARE(window.paneTitle(), u"About"_s);
        QCOMPARE(f.stored(SettingsNavigation::paneKey)->text(), u"about"_s);
        // No pane is named, so the one chosen before stays open.
        window.show(std::nullopt);
        QCOMPARE(window.paneTitle(), u"About"_s);
        QVERIFY(window.isVisible());
        QVERIFY(window.navigation().visible());
    }

    void closingAppliesHeldSettingsAndHandsTheFocusBack()
    {
        test::SettingsFixture f(u"close"_s);
        test::CountingUpdates updates;
        FakeActivation activation;
        // The application in front before the settings open, and so the one that should get the
        // focus back.
        activation.front = 77;
        SettingsWindow window(f.adapter, updates, activation);
        int closes = 0;
        window.onClose = [&] {
            ++closes;
            // By the time the callback runs, the navigation must already count as hidden.
            QVERIFY(!window.navigation().visible());
        };
        window.show(std::nullopt);
        // A second show while we are in front keeps the application remembered by the first.
        activation.front = 88;
        window.show(Pane::shelf);
        // The first show() made us active, so the second finds no other application in front. It
        // must not replace the remembered 77 with nothing or with 88.
        QCOMPARE(window.previous(), std::optional<AppActivation::Window>(77));
        window.close();
        QCOMPARE(closes, 1);
        QCOMPARE(activation.returned, (std::vector<AppActivation::Window>{77}));
        QVERIFY(!window.isVisible());
        // Forgotten after the hand-over, so that a later close cannot return to it again.
        QVERIFY(!window.previous());

        // Opened while we were in front with nothing remembered: closing hands nothing back.
        activation.active = true;
        window.show(std::nullopt);
        window.close();
        QCOMPARE(closes, 2);
        // Still the single hand-over from the first close.
        QCOMPARE(activation.returned.size(), std::size_t(1));
    }
};

VIREKO_TEST(SettingsWindowTest)
#include "SettingsWindowTest.moc"
