// Each pane's rows: the preference a control writes, the rows that come and go, and typed numbers.
#include "app/settings/AboutPane.h"
#include "app/settings/DisplaysPane.h"
#include "app/settings/FilesPane.h"
#include "app/settings/FoldersPane.h"
#include "app/settings/GeneralPane.h"
#include "app/settings/KeyRecorder.h"
#include "app/settings/ShelfPane.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/views/ManualTimeline.h"

#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QAtomicInt>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Shows a pane as the window would, so that rows report whether they are there.
template <typename Pane>
void present(Pane& pane)
{
    // The attribute lets show() run layout and visibility in full without putting a window on the
    // screen. It has to be set before show(), and without the show() isVisible() would be false
    // for every row.
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.resize(560, 1400);
    pane.show();
}

// False covers two cases: the pane has no row of that title, or the row is hidden. isVisible()
// also needs every ancestor to be shown, so the answer means something only after present().
bool shown(PaneView& pane, const QString& title)
{
    SettingRow* row = pane.row(title);
    return row && row->isVisible();
}

// The click goes to the switch inside the row as a real mouse event, so a disabled switch ignores
// it. Callers cast the result of row() without a check, so the title must name an existing toggle
// row.
void click(SettingToggle* row)
{
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
}

}  // namespace

// Each test makes its own SettingsFixture, builds a pane on its adapter, drives the pane's
// controls and then looks in one or both of two places: f.settings.prefs() for the value in memory
// and f.stored(key) for what was written out. The fixture is declared before the pane because the
// pane works on its adapter and has to be destroyed first. Tests that depend on visibility, layout
// or mouse clicks call present() first.
class SettingsPanesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The last column is the value after one click, so it is the opposite of the default: login
    // and quiet mode start off, the tray icon and hover start on. Title and key are listed apart
    // because they need not resemble each other, as "Show tray icon" and showInMenuBar show.
    void generalSwitchesWriteTheirOwnKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("after");
        QTest::newRow("login") << u"Launch at login"_s << u"launchAtLogin"_s << true;
        QTest::newRow("tray") << u"Show tray icon"_s << u"showInMenuBar"_s << false;
        QTest::newRow("hover") << u"Open on hover"_s << u"hoverEnabled"_s << false;
        QTest::newRow("quiet") << u"Quiet mode"_s << u"quietMode"_s << true;
    }
    void generalSwitchesWriteTheirOwnKey()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(bool, after);
        test::SettingsFixture f(u"general"_s);
        GeneralPane pane(f.adapter);
        present(pane);
        // A copy taken before the click, so that the later comparison has the old values.
        const Preferences before = f.settings.prefs();
        click(static_cast<SettingToggle*>(pane.row(title)));
        QCOMPARE(f.stored(key)->boolean(), std::optional<bool>(after));
        // Nothing but that one field changed.
        QCOMPARE(f.settings.prefs().dictionary().size(), before.dictionary().size());
        // Equal sizes were checked above, so no key was added or dropped, and counting unequal
        // values is enough. A count of 1 is the clicked switch itself; a 2 would mean the switch
        // also wrote a neighbour's field.
        auto now = f.settings.prefs().dictionary();
        auto old = before.dictionary();
        int differing = 0;
        for (const auto& [k, v] : now)
            if (!(old.at(k) == v)) ++differing;
        QCOMPARE(differing, 1);
    }

    void hoverDelayFollowsOpenOnHoverAndTheSliderSteps()
    {
        test::SettingsFixture f(u"hover"_s);
        GeneralPane pane(f.adapter);
        present(pane);
        QVERIFY(shown(pane, u"Hover delay"_s));
        // 120 ms is the default, shown before anything has been stored.
        QCOMPARE(pane.dwellText()->text(), u"120 ms"_s);
        click(static_cast<SettingToggle*>(pane.row(u"Open on hover"_s)));
        QVERIFY(!shown(pane, u"Hover delay"_s));
        click(static_cast<SettingToggle*>(pane.row(u"Open on hover"_s)));
        QVERIFY(shown(pane, u"Hover delay"_s));
        // The slider works in positions, not milliseconds. Position 0 gives 60 ms and position 3
        // gives 120 ms, which fits 20 ms for each position, and the far end gives 600 ms.
        pane.dwellSlider()->setValue(pane.dwellSlider()->maximum());
        QCOMPARE(f.settings.prefs().hoverDwellMs, 600);
        pane.dwellSlider()->setValue(0);
        QCOMPARE(f.settings.prefs().hoverDwellMs, 60);
        // The slider has to leave position 3 before it returns there, because QSlider signals
        // nothing when the value is unchanged. The result equals the default of 120 ms and must
        // still be found in the store.
        pane.dwellSlider()->setValue(3);
        QCOMPARE(f.stored(u"hoverDwellMs"_s)->whole(), std::optional<qint64>(120));
        // Quiet mode leaves the hover rows as they are.
        click(static_cast<SettingToggle*>(pane.row(u"Quiet mode"_s)));
        QVERIFY(shown(pane, u"Hover delay"_s));
    }

    // Follows one row out and back in under a clock moved by hand, then hides it by a route that
    // must not animate. Each stage needs both calls: advance() moves the clock, tick() makes the
    // animation read it.
    void rowsComeAndGoWithTheRevealAnimation()
    {
        test::SettingsFixture f(u"reveal"_s);
        GeneralPane pane(f.adapter);
        ManualTimeline time;
        // The hand-driven timeline goes in before the pane is shown and before the first click, so
        // no stage depends on real time passing.
        pane.reveal().useTimeline(time);
        present(pane);
        SettingRow* delay = pane.row(u"Hover delay"_s);
        // Measured while the row is laid out and at rest, since it is the yardstick for both
        // directions. The check against 20 catches a row that was never laid out, for which the
        // later "less than full" tests would say nothing.
        const int full = delay->height();
        QVERIFY(full > 20);
        auto* hover = static_cast<SettingToggle*>(pane.row(u"Open on hover"_s));

        // Going: the row is gone at once and leaves a picture of itself that shrinks to nothing.
        click(hover);
        QVERIFY(!delay->isVisible());
        // QPointer turns null when the picture is deleted, which is how the end of its life is
        // seen below.
        QPointer<QWidget> ghost = pane.reveal().ghostOf(delay);
        QVERIFY(ghost && ghost->isVisible());
        QCOMPARE(ghost->height(), full);
        // 0.09 falls inside the animation, so the height must lie strictly between nothing and
        // full. The further 0.2 brings the total to 0.29, past the end.
        time.advance(0.09);
        pane.reveal().driver().tick();
        QVERIFY(ghost->maximumHeight() > 0 && ghost->maximumHeight() < full);
        time.advance(0.2);
        pane.reveal().driver().tick();
        QVERIFY(!pane.reveal().isMoving());
        // The deletion may need a turn of the event loop after the last tick, so this waits for
        // it.
        QTRY_VERIFY(ghost.isNull());

        // Coming: shown at once, growing from nothing to its own height.
        click(hover);
        QVERIFY(delay->isVisible());
        // Visible with a maximum height of 0: the row already counts as there, but takes no room
        // until the first tick.
        QCOMPARE(delay->maximumHeight(), 0);
        time.advance(0.09);
        pane.reveal().driver().tick();
        QVERIFY(delay->maximumHeight() > 0 && delay->maximumHeight() < full);
        time.advance(0.2);
        pane.reveal().driver().tick();
        QVERIFY(!pane.reveal().isMoving());
        // QWIDGETSIZE_MAX is Qt's value for "no limit". If the limit stayed at the measured
        // height, the row could not grow later, for instance when its detail text needs another
        // line.
        QCOMPARE(delay->maximumHeight(), QWIDGETSIZE_MAX);
        // Lifting the limit only asks for a new layout, so the final height can arrive an event
        // later.
        QTRY_COMPARE(delay->height(), full);

        // A change made elsewhere (another window, a reset) shows at once.
        f.settings.edit([](Preferences& p) { p.hoverEnabled = false; });
        // The edit did not come through the switch, so no animation may start. Checked without any
        // tick, because the row has to be gone already.
        QVERIFY(!delay->isVisible());
        QVERIFY(!pane.reveal().isMoving());
    }

    // The cases build on each other. The plain text comes first, then the conflict, then an error
    // set while the conflict still holds, which proves the order of preference. The pane is never
    // shown, so the details have to follow the settings even when it is out of sight.
    void shortcutDetailPrefersTheErrorThenTheConflict()
    {
        test::SettingsFixture f(u"detail"_s);
        GeneralPane pane(f.adapter);
        SettingRow* row = pane.row(u"Keyboard shortcut"_s);
        QCOMPARE(row->detail(), u"Opens and closes the shelf on display."_s);
        // Only the modifiers change. The default Ctrl+Alt+Space loses Alt and becomes Ctrl+Space,
        // the combination that the notice is about.
        f.settings.edit([](Preferences& p) { p.hotkeyModifiers = Preferences::controlKey; });
        QCOMPARE(row->detail(), u"Ctrl+Space switches input methods, which receives it first."_s);
        f.settings.setHotkeyError(u"Another app already uses this shortcut. Choose a different one."_s);
        QCOMPARE(row->detail(), u"Another app already uses this shortcut. Choose a different one."_s);
        // The error about starting at login belongs to its own row and is looked up there.
        f.settings.setLaunchAtLoginError(u"The system did not allow it: no folder"_s);
        QCOMPARE(pane.row(u"Launch at login"_s)->detail(), u"The system did not allow it: no folder"_s);
    }

    // Records a shortcut from start to finish: refusal, success, cancel, reset and leaving the
    // pane. The keys are sent to the pane and not to the recorder's button, so the recorder has to
    // catch them from there while it is recording.
    void shortcutRecorder()
    {
        test::SettingsFixture f(u"recorder"_s);
        GeneralPane pane(f.adapter);
        present(pane);
        KeyRecorder* recorder = pane.recorder();
        int beeps = 0;
        // The refusal sound is replaced by a counter, which makes the test silent and lets it
        // count refusals.
        recorder->beep = [&] { ++beeps; };
        QCOMPARE(recorder->button()->text(), u"Ctrl+Alt+Space"_s);
        // Nothing to reset while the shortcut is the default one.
        QVERIFY(recorder->resetButton()->isHidden());

        QTest::mouseClick(recorder->button(), Qt::LeftButton);
        QCOMPARE(recorder->button()->text(), u"Type shortcut…"_s);
        // Space alone and Shift+A are refused; recording goes on.
        QTest::keyClick(&pane, Qt::Key_Space);
        QTest::keyClick(&pane, Qt::Key_A, Qt::ShiftModifier);
        // One beep for each refused key.
        QCOMPARE(beeps, 2);
        QVERIFY(recorder->recording());
        // Every modifier with K: stored in the fixed glyph order.
        QTest::keyClick(&pane, Qt::Key_K,
                        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
        QVERIFY(!recorder->recording());
        // The stored number is the application's own code for the key and not Qt::Key_K, which
        // would be 75.
        QCOMPARE(f.settings.prefs().hotkeyKeyCode, 40);
        // 0x1B00 has four bits set, 0x1000, 0x800, 0x200 and 0x100, one for each of the four
        // modifiers held.
        QCOMPARE(f.settings.prefs().hotkeyModifiers, 0x1B00);
        QCOMPARE(f.stored(u"hotkeyModifiers"_s)->whole(), std::optional<qint64>(0x1B00));
        QCOMPARE(recorder->button()->text(), u"Ctrl+Alt+Shift+Super+K"_s);
        // The shortcut now differs from the default, so the reset button appears.
        QVERIFY(!recorder->resetButton()->isHidden());

        // Escape ends recording and keeps what was stored.
        QTest::mouseClick(recorder->button(), Qt::LeftButton);
        // While recording, the reset button is hidden although the shortcut is still a changed
        // one. It has to come back after Escape, since the next click goes to it.
        QVERIFY(recorder->resetButton()->isHidden());
        QTest::keyClick(&pane, Qt::Key_Escape);
        QVERIFY(!recorder->recording());
        QCOMPARE(f.settings.prefs().hotkeyKeyCode, 40);

        QTest::mouseClick(recorder->resetButton(), Qt::LeftButton);
        // Back to Space with Ctrl and Alt, the shortcut whose text was checked at the start.
        QCOMPARE(f.settings.prefs().hotkeyKeyCode, 49);
        QCOMPARE(f.settings.prefs().hotkeyModifiers, Preferences::controlKey | Preferences::optionKey);

        // Leaving the pane while recording lets keys reach the window again.
        QTest::mouseClick(recorder->button(), Qt::LeftButton);
        // Hiding the pane has to end the recording by itself; no key is pressed here to finish it.
        pane.hide();
        QVERIFY(!recorder->recording());
    }

    // This recorder takes a single key without modifiers, unlike the one for the global shortcut,
    // which refuses a key without them.
    void compareKeyRecorderRefusesReservedKeys()
    {
        test::SettingsFixture f(u"compare"_s);
        // The second argument holds environment variables. An empty one means that no override
        // note can appear.
        ShelfPane pane(f.adapter, {});
        present(pane);
        KeyRecorder* recorder = pane.compareRecorder();
        int beeps = 0;
        recorder->beep = [&] { ++beeps; };
        QCOMPARE(recorder->button()->text(), u"V"_s);
        QTest::mouseClick(recorder->button(), Qt::LeftButton);
        QCOMPARE(recorder->button()->text(), u"Type a key…"_s);
        for (Qt::Key key :
             {Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Left, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(&pane, key);
        // V alone is the key in force, so what is refused here is the Shift held with it.
        QTest::keyClick(&pane, Qt::Key_V, Qt::ShiftModifier);
        // Six reserved keys and Shift+V make seven refusals.
        QCOMPARE(beeps, 7);
        // Accepted without another click on the button, which shows that the refusals did not end
        // the recording.
        QTest::keyClick(&pane, Qt::Key_F5);
        QCOMPARE(f.settings.prefs().compareKeyCode, 96);
        QCOMPARE(recorder->button()->text(), u"F5"_s);
    }

    // Walks through the states in order, each click or edit starting from the one before: count,
    // glow, pill with preview, pill without preview. Every stage checks the rows that must be
    // absent as well as those present.
    void newItemsSectionFollowsTheDisplayStyle()
    {
        test::SettingsFixture f(u"signal"_s);
        // Starts from the count signal because the glow rows are hidden under it, so the click on
        // the first segment has something to reveal.
        f.settings.edit([](Preferences& p) { p.arrivalSignal = ArrivalSignal::count; });
        ShelfPane pane(f.adapter, {});
        present(pane);
        QVERIFY(shown(pane, u"Signal"_s));
        QVERIFY(!shown(pane, u"Glow strength"_s));
        QVERIFY(!shown(pane, u"Pulse count"_s));
        // The picker is one widget that holds several segments, so a segment is chosen by clicking
        // at the centre of its rectangle.
        QTest::mouseClick(pane.signalPicker(), Qt::LeftButton, {},
                          pane.signalPicker()->segmentRect(0).center());
        QCOMPARE(f.stored(u"arrivalSignal"_s)->text(), u"glow"_s);
        QVERIFY(shown(pane, u"Glow strength"_s));
        QVERIFY(shown(pane, u"Pulse count"_s));

        // With the pill the Signal row gives way to the preview rows, while Glow strength stays.
        // Pulse count is shown only when the preview is off.
        f.settings.edit([](Preferences& p) { p.displayStyle = DisplayStyleChoice::pill(PillSide::left); });
        QVERIFY(!shown(pane, u"Signal"_s));
        QVERIFY(shown(pane, u"Show a preview"_s));
        QVERIFY(shown(pane, u"Preview arrangement"_s));
        QVERIFY(shown(pane, u"Glow strength"_s));
        QVERIFY(!shown(pane, u"Pulse count"_s));
        // The preview is on by default, so this one click stores false.
        QTest::mouseClick(pane.previewSwitch(), Qt::LeftButton);
        QCOMPARE(f.stored(u"pillPreview"_s)->boolean(), std::optional<bool>(false));
        QVERIFY(!shown(pane, u"Preview arrangement"_s));
        QVERIFY(shown(pane, u"Pulse count"_s));
        // A row that comes back must return to its place below Glow strength and not land
        // somewhere else.
        QVERIFY(pane.row(u"Pulse count"_s)->y() > pane.row(u"Glow strength"_s)->y());
        // The pulse options are exactly the allowed counts.
        QCOMPARE(pane.pulsePicker()->count(), 3);
        QCOMPARE(pane.pulsePicker()->itemText(0), u"1"_s);
    }

    // Override notes come from the environment handed to the pane, so the test sets them without
    // touching the process's real variables.
    void comparisonRowsAndOverrideNotes()
    {
        test::SettingsFixture f(u"versions"_s);
        // The spaces around 3 are deliberate: the note below shows the trimmed value.
        ShelfPane pane(f.adapter, {{u"VIREKO_VERSIONS"_s, u" 3 "_s}, {u"VIREKO_MAX_ITEMS"_s, u"200"_s}});
        present(pane);
        QCOMPARE(pane.row(u"Versions in the viewer"_s)->detail(),
                 u"VIREKO_VERSIONS=3 is set and applies while it is."_s);
        QCOMPARE(pane.row(u"Maximum items"_s)->detail(),
                 u"VIREKO_MAX_ITEMS=200 is set and applies while it is."_s);
        // A row without an override and without a text of its own has no detail at all, which is
        // different from an empty one.
        QCOMPARE(pane.row(u"Keep items for"_s)->detail(), std::nullopt);
        click(static_cast<SettingToggle*>(pane.row(u"Compare versions of rewritten images"_s)));
        QVERIFY(!shown(pane, u"Versions in the viewer"_s));
        // This is the row for the comparison key. The General pane has a row with the same title,
        // but row() looks only in its own pane.
        QVERIFY(!shown(pane, u"Keyboard shortcut"_s));

        // A second pane on the same settings but without variables shows the ordinary detail
        // again, so the note belongs to the environment and is not stored.
        ShelfPane plain(f.adapter, {});
        QCOMPARE(plain.row(u"Versions in the viewer"_s)->detail(), u"Number of file versions to keep"_s);
    }

    // The rules behind the rows: surrounding spaces are ignored, leading digits count and the rest
    // is dropped, text without a number keeps the stored 30, and the result is held between 1 and
    // 365. So "12days" gives 12, "-5" gives 1 and "400" gives 365. The twenty nines do not fit in
    // a qint64 and still have to end at the upper limit.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("spaces around") << u"  42 "_s << qint64(42);
        QTest::newRow("trailing letters") << u"12days"_s << qint64(12);
        QTest::newRow("letters only") << u"abc"_s << qint64(30);
        QTest::newRow("empty") << QString() << qint64(30);
        QTest::newRow("negative") << u"-5"_s << qint64(1);
        QTest::newRow("minus alone") << u"-"_s << qint64(30);
        QTest::newRow("too large") << u"99999999999999999999"_s << qint64(365);
        QTest::newRow("above the range") << u"400"_s << qint64(365);
    }
    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        test::SettingsFixture f(u"typed"_s);
        ShelfPane pane(f.adapter, {});
        present(pane);
        QLineEdit* field = pane.retentionField()->field();
        field->setFocus();
        // Typing then replaces the shown 30. Without the selection, "400" would be added to the
        // digits already there.
        field->selectAll();
        QTest::keyClicks(field, typed);
        // Return commits the text.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.settings.prefs().retentionDays, stored);
        // What was stored replaces what was typed.
        QCOMPARE(field->text(), QString::number(stored));
    }

    // Covers the ways other than Return by which a number field and the stored value are brought
    // together: stepping, losing the focus and a change from outside.
    void numberFieldStepsCommitsOnFocusLossAndFollowsOutsideChanges()
    {
        test::SettingsFixture f(u"stepper"_s);
        ShelfPane pane(f.adapter, {});
        present(pane);
        WholeNumberField* versions = pane.versionsField();
        versions->step(1, true);
        QCOMPARE(f.settings.prefs().versionsShown, 9);
        QCOMPARE(versions->field()->text(), u"9"_s);
        // Stepping starts from the stored value, not from unsent typing.
        versions->field()->setText(u"3"_s);
        // The field shows an uncommitted 3 while 9 is stored. The step must give 9 - 1 = 8; a step
        // from the typed text would give 2.
        versions->step(-1, false);
        QCOMPARE(f.settings.prefs().versionsShown, 8);

        WholeNumberField* retention = pane.retentionField();
        retention->field()->selectAll();
        QTest::keyClicks(retention->field(), u"1"_s);
        // The event is built and sent by hand, so the test does not depend on a window off the
        // screen getting the real focus. sendEvent() delivers it before returning, and for that
        // reason it may live on the stack.
        QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(retention->field(), &leave);
        QCOMPARE(f.settings.prefs().retentionDays, 1);
        // The unit follows the number: "day" for 1, "days" again for 14.
        QCOMPARE(retention->unit(), u"day"_s);
        f.settings.edit([](Preferences& p) { p.retentionDays = 14; });
        QCOMPARE(retention->field()->text(), u"14"_s);
        QCOMPARE(retention->unit(), u"days"_s);

        f.settings.edit([](Preferences& p) { p.maxItems = 4995; });
        // One step up from 4995 has to store exactly 5000.
        pane.maxItemsField()->step(1, false);
        QCOMPARE(f.stored(u"maxItems"_s)->whole(), std::optional<qint64>(5000));
    }

    // A plain arrow moves the number by 1 and Shift makes it 10: from the default 30, Up gives 31
    // and Shift+Up gives 40. A key that is not an arrow leaves it alone.
    void theStepperIsReachedAndWorkedWithTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("up") << int(Qt::Key_Up) << false << qint64(31);
        QTest::newRow("down") << int(Qt::Key_Down) << false << qint64(29);
        QTest::newRow("shift up") << int(Qt::Key_Up) << true << qint64(40);
        QTest::newRow("other key") << int(Qt::Key_Space) << false << qint64(30);
    }
    void theStepperIsReachedAndWorkedWithTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(qint64, stored);
        test::SettingsFixture f(u"stepkeys"_s);
        ShelfPane pane(f.adapter, {});
        present(pane);
        WholeNumberField* retention = pane.retentionField();
        // Tab goes from the number to its stepper.
        QVERIFY(retention->stepper()->focusPolicy() & Qt::TabFocus);
        // Follows the focus chain as Tab would, passing over widgets that do not accept Tab, such
        // as labels. The chain is a ring, so the walk comes round to the number field itself if
        // nothing else accepts Tab.
        QWidget* next = retention->field()->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, static_cast<QWidget*>(retention->stepper()));
        // The key goes to the stepper and not to the text field, yet the field's text has to
        // follow.
        QTest::keyClick(retention->stepper(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(f.settings.prefs().retentionDays, stored);
        QCOMPARE(retention->field()->text(), QString::number(stored));
    }

    // First the list of displays, then the style. The later part depends on its order, since the
    // side picked on the way is what the last step expects to find again.
    void displaysListAndStyle()
    {
        test::SettingsFixture f(u"displays"_s);
        DisplaysPane pane(f.adapter);
        present(pane);
        QVERIFY(pane.emptyNote()->isVisible());
        // Two sources for the size. Without a pixel size the frame is used and the fraction is cut
        // off, so 1512.5 shows as 1512; with one, the pixels win and 1280 × 720 shows as 2560 ×
        // 1440.
        f.settings.setDisplays(
            {DisplayInfo{u"1"_s, u"Built-in"_s, Rect(0, 0, 1512.5, 982), std::nullopt},
             DisplayInfo{u"2"_s, u"Dell"_s, Rect(0, 0, 1280, 720), PixelSize{2560, 1440}}});
        QVERIFY(!pane.emptyNote()->isVisible());
        QCOMPARE(pane.displayRows(), (QList<std::pair<QString, QString>>{{u"Built-in"_s, u"1512 × 982"_s},
                                                                         {u"Dell"_s, u"2560 × 1440"_s}}));

        QVERIFY(!pane.positionSection()->isVisible());
        auto pick = [&](int segment) {
            QTest::mouseClick(pane.stylePicker(), Qt::LeftButton, {},
                              pane.stylePicker()->segmentRect(segment).center());
        };
        pick(1);
        // With no side picked yet, the pill starts at the bottom.
        QCOMPARE(f.stored(u"displayStyle"_s)->text(), u"pill-bottom"_s);
        QVERIFY(pane.positionSection()->isVisible());
        QCOMPARE(pane.sidePicker()->currentText(), u"Bottom"_s);
        pane.sidePicker()->setCurrentIndex(0);
        // setCurrentIndex() from code does not send activated(), which QComboBox keeps for a
        // choice by the user. The test sends it to stand for that choice.
        Q_EMIT pane.sidePicker()->activated(0);
        QCOMPARE(f.stored(u"displayStyle"_s)->text(), u"pill-left"_s);
        pick(0);
        QCOMPARE(f.stored(u"displayStyle"_s)->text(), u"notch"_s);
        // The notch style has no side to store, so the pane itself has to remember "left" for the
        // way back.
        pick(1);
        QCOMPARE(f.stored(u"displayStyle"_s)->text(), u"pill-left"_s);
    }

    // The counterpart of the case above: the pane remembers only a side picked in it. "Right"
    // comes from the settings and is shown, but a trip through the notch style ends at the bottom.
    void aNewDisplaysPaneStartsFromTheBottomSide()
    {
        test::SettingsFixture f(u"lastside"_s);
        f.settings.edit([](Preferences& p) { p.displayStyle = DisplayStyleChoice::pill(PillSide::right); });
        DisplaysPane pane(f.adapter);
        present(pane);
        QCOMPARE(pane.sidePicker()->currentText(), u"Right"_s);
        QTest::mouseClick(pane.stylePicker(), Qt::LeftButton, {},
                          pane.stylePicker()->segmentRect(0).center());
        QTest::mouseClick(pane.stylePicker(), Qt::LeftButton, {},
                          pane.stylePicker()->segmentRect(1).center());
        QCOMPARE(f.stored(u"displayStyle"_s)->text(), u"pill-bottom"_s);
    }

    void filesPaneKindsAndExtensions()
    {
        test::SettingsFixture f(u"files"_s);
        FilesPane pane(f.adapter);
        present(pane);
        for (const auto& row : FilesPane::kinds())
            QVERIFY(pane.kindRow(row.kind)->toggle()->isChecked());
        QCOMPARE(pane.extrasField()->placeholderText(), u"md, csv"_s);
        click(pane.kindRow(ShelfItemKind::video));
        // Switching a kind off takes it out of the set, and switching it on again must give
        // exactly the default set.
        QVERIFY(!f.settings.prefs().fileKinds.count(ShelfItemKind::video));
        click(pane.kindRow(ShelfItemKind::video));
        QCOMPARE(f.settings.prefs().fileKinds, shownByDefault());

        // Typed as a user might: the dot and the capitals are dropped from ".MD", the second md is
        // a duplicate, and tar.gz is left out. Comma, semicolon and space all separate, which
        // leaves md and csv.
        QTest::keyClicks(pane.extrasField(), u".MD, csv;md tar.gz"_s);
        QCOMPARE(f.settings.prefs().extraExtensions, (QStringList{u"md"_s, u"csv"_s}));
        // The settings are already tidy, but the text stays as typed, so nothing moves under the
        // cursor.
        QCOMPARE(pane.extrasField()->text(), u".MD, csv;md tar.gz"_s);
        QCOMPARE(f.stored(u"extraExtensions"_s)->textList(), std::optional<QStringList>({u"md"_s, u"csv"_s}));
        pane.hide();
        pane.show();
        // Showing the pane again fills the field from the stored list.
        QCOMPARE(pane.extrasField()->text(), u"md, csv"_s);
        pane.extrasField()->clear();
        // Emptying the field takes effect without Return or a loss of focus.
        QVERIFY(f.settings.prefs().extraExtensions.isEmpty());
    }

    void folderStatusesIncludingAFolderThatCannotBeRead()
    {
        test::SettingsFixture f(u"folders"_s);
        const QString home = f.dir.filePath(u"claude"_s);
        // Only the first folder is made. The scratch folder stays missing on purpose, to give "Not
        // found".
        QDir().mkpath(home + u"/projects"_s);
        const QString scratch = f.dir.filePath(u"scratch-gone"_s);
        f.settings.edit([&](Preferences& p) {
            p.claudeHome = home;
            p.scratchRoot = scratch;
        });
        FoldersPane pane(f.adapter, {});
        present(pane);
        using S = PaneRules::FolderStatus;
        // The check runs on a worker thread and its answer arrives later, so the status has to be
        // waited for.
        QTRY_COMPARE(pane.sessions()->status(), std::optional<S>(S{true, u"Watching"_s}));
        QTRY_COMPARE(pane.scratch()->status(), std::optional<S>(S{false, u"Not found"_s}));
        QCOMPARE(pane.sessions()->path(), home + u"/projects"_s);
        QVERIFY(pane.sessions()->resetButton()->isVisible());

        // A folder that is there but cannot be listed is not "Watching".
        pane.sessions()->listable = [](const QString&) { return false; };
        // Replacing the function changes nothing until the next check, so one is asked for here.
        pane.sessions()->check();
        QTRY_COMPARE(pane.sessions()->status(), std::optional<S>(S{false, u"Can't be read"_s}));

        // Short of room, the path gives way and the status is still read whole.
        pane.resize(330, pane.height());
        // Narrower than its size hint means that the path is the label being squeezed. The lines
        // below make sure that the status keeps its full text width.
        QTRY_VERIFY(pane.sessions()->pathLabel()->width() < pane.sessions()->pathLabel()->sizeHint().width());
        QLabel* status = pane.sessions()->statusLabel();
        QCOMPARE(status->text(), u"· Can't be read"_s);
        QVERIFY(status->isVisible());
        QVERIFY(status->width() >= status->fontMetrics().horizontalAdvance(status->text()));

        QTest::mouseClick(pane.sessions()->resetButton(), Qt::LeftButton);
        // Reset removes the setting instead of writing the default path, so both the value in
        // memory and the stored key are gone.
        QVERIFY(!f.settings.prefs().claudeHome);
        QVERIFY(!f.stored(u"claudeHome"_s));
        QVERIFY(!pane.sessions()->resetButton()->isVisible());
    }

    // The test decides when each check may finish, which makes the overlap repeatable. One call to
    // release() lets exactly one check through, and the order of releases and edits below is what
    // is being tested.
    void aSlowFolderIsCheckedOnceAtATime()
    {
        test::SettingsFixture f(u"slow"_s);
        const QString first = f.dir.filePath(u"first"_s);
        const QString second = f.dir.filePath(u"second"_s);
        f.settings.edit([&](Preferences& p) { p.claudeHome = first; });
        FoldersPane pane(f.adapter, {});
        // A disk that answers only when the test lets it; it counts the checks and how many run at once.
        QSemaphore answers;
        // These counters are changed on pool threads and read on the test's thread, so they are
        // atomic. The list of paths is not, and has a mutex instead.
        QAtomicInt started = 0;
        QAtomicInt running = 0;
        QAtomicInt most = 0;
        QStringList asked;
        QMutex askedLock;
        // Installed before the pane is shown, because showing it starts the first check.
        pane.sessions()->statusCheck = [&](const QString& path) {
            ++started;
            const int now = ++running;
            if (now > most) most = now;
            {
                QMutexLocker lock(&askedLock);
                asked << path;
            }
            answers.acquire();
            --running;
            // The path is returned as the status text, so the row's status tells which folder the
            // answer was for.
            return PaneRules::FolderStatus{true, path};
        };
        // Whatever happens below, no check stays blocked once the test ends.
        const auto unblock = qScopeGuard([&] {
            answers.release(100);
            FolderRow::checks().waitForDone();
        });
        // Empty text stands for "no status yet", so the comparisons need no separate case for it.
        auto status = [&] { return pane.sessions()->status() ? pane.sessions()->status()->text : QString(); };
        present(pane);
        QTRY_COMPARE(started.loadRelaxed(), 1);
        // The minute's ticks while the disk is slow start nothing more.
        for (int i = 0; i < 3; ++i)
            pane.sessions()->check();
        QVERIFY(pane.sessions()->checking());
        answers.release();
        QTRY_COMPARE(status(), first + u"/projects"_s);
        QVERIFY(!pane.sessions()->checking());
        // Still 1 after the answer: the three extra calls for the same folder were dropped and not
        // saved up.
        QCOMPARE(started.loadRelaxed(), 1);

        // Another folder chosen while a check runs is checked once that check ends; the old answer is dropped.
        pane.sessions()->check();
        QTRY_COMPARE(started.loadRelaxed(), 2);
        f.settings.edit([&](Preferences& p) { p.claudeHome = second; });
        // The new folder must wait, because the check of the old one is still blocked.
        QCOMPARE(started.loadRelaxed(), 2);
        answers.release();
        // The end of the old check starts the waiting one by itself, which makes three in all.
        QTRY_COMPARE(started.loadRelaxed(), 3);
        QCOMPARE(status(), first + u"/projects"_s);
        answers.release();
        QTRY_COMPARE(status(), second + u"/projects"_s);
        QCOMPARE(most.loadRelaxed(), 1);
        {
            QMutexLocker lock(&askedLock);
            // The first folder was asked about twice, once on showing and once by hand, and the
            // second only once.
            QCOMPARE(asked, (QStringList{first + u"/projects"_s, first + u"/projects"_s, second + u"/projects"_s}));
        }

        // No checks are scheduled while the row is out of sight.
        QVERIFY(pane.sessions()->checksScheduled());
        pane.hide();
        QVERIFY(!pane.sessions()->checksScheduled());
        pane.show();
        QVERIFY(pane.sessions()->checksScheduled());
    }

    // The pane's folder dialog is replaced by a function with a fixed answer, so the test covers
    // what happens after the choice.
    void aRefusedFolderChoiceShowsItsNotice()
    {
        test::SettingsFixture f(u"notice"_s);
        FoldersPane pane(f.adapter, {});
        present(pane);
        const QString notAgent = f.dir.filePath(u"plain"_s);
        // The folder has to exist, so that it is refused for what it holds and not for being
        // missing.
        QDir().mkpath(notAgent);
        QString prompt;
        pane.choose = [&](const QString& p, const std::optional<QString>&, const std::optional<QString>&,
                          bool) {
            prompt = p;
            return std::optional<QString>(notAgent);
        };
        QVERIFY(!pane.sessionsNotice()->isVisible());
        QTest::mouseClick(pane.sessions()->changeButton(), Qt::LeftButton);
        QCOMPARE(prompt, u"Use Folder"_s);
        QVERIFY(pane.sessionsNotice()->isVisible());
        QCOMPARE(pane.sessionsNotice()->text(), AppSettings::sessionsRefused);
        // A refused choice leaves the setting unset.
        QVERIFY(!f.settings.prefs().claudeHome);
    }

    void watchedFolders()
    {
        test::SettingsFixture f(u"watched"_s);
        FoldersPane pane(f.adapter, {});
        present(pane);
        QVERIFY(pane.emptyNote()->isVisible());
        QVERIFY(!pane.removeButton()->isEnabled());
        QString answer = f.dir.filePath(u"designs"_s);
        // answer is captured by reference, so each change to it below alters what the next
        // addFolder() receives.
        pane.choose = [&](const QString&, const std::optional<QString>&, const std::optional<QString>&,
                          bool) { return std::optional<QString>(answer); };
        pane.addFolder();
        answer = f.dir.filePath(u"designs/"_s);  // another string: another entry
        pane.addFolder();
        answer = f.dir.filePath(u"designs"_s);  // already there: selected, not added
        pane.addFolder();
        QCOMPARE(f.settings.prefs().watchedFolders,
                 (QStringList{f.dir.filePath(u"designs"_s), f.dir.filePath(u"designs/"_s)}));
        QCOMPARE(pane.selection(), f.dir.filePath(u"designs"_s));
        // The third choice moved the selection back to the first entry, the one with the same
        // text.
        QCOMPARE(pane.list()->currentRow(), 0);
        QVERIFY(!pane.emptyNote()->isVisible());
        QVERIFY(pane.removeButton()->isEnabled());
        pane.removeSelected();
        QCOMPARE(f.settings.prefs().watchedFolders, QStringList{f.dir.filePath(u"designs/"_s)});
        // Nothing is selected after a removal, so a second click cannot take away the next folder
        // by accident.
        QVERIFY(!pane.removeButton()->isEnabled());
        QCOMPARE(f.stored(u"watchedFolders"_s)->textList(),
                 std::optional<QStringList>(QStringList{f.dir.filePath(u"designs/"_s)}));
    }

    // Removal works by path and not by row: taking out the last row also takes out row 1, which
    // holds the same path.
    void removingAFolderListedTwiceRemovesEveryCopy()
    {
        test::SettingsFixture f(u"twice"_s);
        const QString a = f.dir.filePath(u"a"_s);
        const QString b = f.dir.filePath(u"b"_s);
        const QString c = f.dir.filePath(u"c"_s);
        f.settings.edit([&](Preferences& p) { p.watchedFolders = {a, b, c, b}; });
        FoldersPane pane(f.adapter, {});
        present(pane);
        QCOMPARE(pane.list()->count(), 4);
        pane.list()->setCurrentRow(3);
        QCOMPARE(pane.selection(), b);
        QTest::mouseClick(pane.removeButton(), Qt::LeftButton);
        QCOMPARE(f.settings.prefs().watchedFolders, (QStringList{a, c}));
        QCOMPARE(pane.list()->count(), 2);
        // The path is kept in the item's user data, apart from the text shown. Row 1 held b before
        // and must now hold c.
        QCOMPARE(pane.list()->item(1)->data(Qt::UserRole).toString(), c);
        QVERIFY(!pane.selection());
        QVERIFY(!pane.removeButton()->isEnabled());
    }

    void aboutPaneWithAFullDictionary()
    {
        test::SettingsFixture f(u"about"_s);
        // Stands in for the updater and counts the checks asked for, so no test goes to the
        // network.
        test::CountingUpdates updates;
        const InfoDictionary info(QJsonObject{
            {InfoDictionary::shortVersionKey, u"1.4.2"_s},
            {InfoDictionary::buildKey, u"87"_s},
            {InfoDictionary::copyrightKey, u"© 2026 Vireko"_s},
            {InfoDictionary::websiteKey, u"https://vireko.example"_s},
            {InfoDictionary::changelogKey, u"https://vireko.example/changes"_s},
            {InfoDictionary::feedbackKey, u"hi@vireko.example"_s},
            {InfoDictionary::appcastKey, u"https://vireko.example/feed.json"_s},
            {InfoDictionary::updatePublicKeyKey, u"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="_s},
            {InfoDictionary::telemetryHostKey, u"https://t.example"_s},
            {InfoDictionary::telemetryKeyKey, u"token"_s},
        });
        AboutPane pane(f.adapter, updates, info);
        present(pane);
        QList<QUrl> opened;
        int mails = 0;
        // Both actions are replaced before any click, so neither a browser nor a mail program
        // opens.
        pane.openURL = [&](const QUrl& url) { opened << url; };
        pane.sendFeedback = [&] { ++mails; };
        QCOMPARE(pane.versionLabel()->text(), u"1.4.2 (87)"_s);
        QCOMPARE(pane.copyrightLabel()->text(), u"© 2026 Vireko"_s);
        QStringList titles;
        for (LinkRow* link : pane.links())
            titles << link->text();
        // The order matters below, where the links are taken by index.
        QCOMPARE(titles, (QStringList{u"Website"_s, u"Changelog"_s, u"Send Feedback…"_s}));
        QVERIFY(pane.links()[0]->isVisible());
        // The whole row responds, also right of its title.
        LinkRow* website = pane.links()[0];
        // A point 60 pixels from the right edge, at half height, is well away from the title at
        // the left.
        QTest::mouseClick(website, Qt::LeftButton, {}, QPoint(website->width() - 60, website->height() / 2));
        QCOMPARE(opened, QList<QUrl>{QUrl(u"https://vireko.example"_s)});
        QTest::mouseClick(pane.links()[2], Qt::LeftButton);
        QCOMPARE(mails, 1);

        QTest::mouseClick(pane.checkButton(), Qt::LeftButton);
        QCOMPARE(updates.checks, 1);
        QVERIFY(pane.autoCheck()->toggle()->isEnabled());
        click(pane.autoCheck());
        QCOMPARE(f.stored(u"autoCheckUpdates"_s)->boolean(), std::optional<bool>(true));
        // The switch exists here because the dictionary has a telemetry host and key; in the bare
        // build below it is null.
        QVERIFY(pane.shareUsage());
        click(pane.shareUsage());
        QCOMPARE(f.stored(u"shareUsage"_s)->boolean(), std::optional<bool>(true));
    }

    void aboutPaneOfABareBuild()
    {
        test::SettingsFixture f(u"bare"_s);
        // Set to true, unlike the default, so that the locked switch can be seen to show the
        // stored value.
        f.settings.edit([](Preferences& p) { p.autoCheckUpdates = true; });
        test::CountingUpdates updates;
        // The only entry is a website with plain http, which gives no link, whereas the https one
        // above did.
        const InfoDictionary info(QJsonObject{{InfoDictionary::websiteKey, u"http://vireko.example"_s}});
        AboutPane pane(f.adapter, updates, info);
        present(pane);
        QVERIFY(pane.links().isEmpty());
        // No links, no "Links" heading over nothing.
        for (FormSection* section : pane.findChildren<FormSection*>())
            QVERIFY2(!section->isVisible() || section->header() != u"Links"_s, "an empty Links section shows");
        QVERIFY(!pane.shareUsage());
        QCOMPARE(pane.copyrightLabel()->text(), QString());
        // Without a feed the switch shows the stored value but cannot change it; checking still works.
        QVERIFY(!pane.autoCheck()->toggle()->isEnabled());
        QVERIFY(pane.autoCheck()->toggle()->isChecked());
        // The disabled switch must swallow this click, so the stored value stays true.
        click(pane.autoCheck());
        QCOMPARE(f.settings.prefs().autoCheckUpdates, true);
        QTest::mouseClick(pane.checkButton(), Qt::LeftButton);
        QCOMPARE(updates.checks, 1);
    }
};

VIREKO_TEST(SettingsPanesTest)
#include "SettingsPanesTest.moc"
