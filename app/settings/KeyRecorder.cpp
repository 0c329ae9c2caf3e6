// Recording a key from the keyboard into the stored form.
#include "app/settings/KeyRecorder.h"

#include "app/settings/SettingsAdapter.h"
#include "core/model/KeyTable.h"
#include "core/settings/HotkeyText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace vireko {

namespace {

// Turns a key press into a stored shortcut or compare key. Recording puts an event filter on the
// whole application, which passes key presses to handle(). There a modifier on its own is skipped,
// which is what this function detects; other keys are translated and KeyRecording decides the
// outcome. Cancelling and storing end the recording, while a beep leaves it running for another
// try. The filter must be installed exactly as long as recording_ is true, so stopping, hiding and
// destruction each take it off.
bool isModifierKey(int key)
{
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

}  // namespace

KeyRecorder::KeyRecorder(Kind kind, SettingsAdapter& settings, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      settings_(settings),
      reset_(new QPushButton(QStringLiteral("Reset"))),
      button_(new QPushButton)
{
    beep = [] { QApplication::beep(); };
    button_->setMinimumWidth(96);
    button_->setAccessibleName(kind_ == Kind::shortcut ? QStringLiteral("Keyboard shortcut")
                                                       : QStringLiteral("Compare key"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(reset_);
    layout->addWidget(button_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(button_, &QPushButton::clicked, this, &KeyRecorder::toggleRecording);
    connect(reset_, &QPushButton::clicked, this, [this] {
        // Default-constructed preferences supply the shortcut's default, the same source refresh()
        // compares against.
        const Preferences defaults;
        if (kind_ == Kind::shortcut) {
            // Two writes, key code first, as a recorded key is stored.
            settings_.settings().edit([&](Preferences& p) { p.hotkeyKeyCode = defaults.hotkeyKeyCode; });
            settings_.settings().edit([&](Preferences& p) { p.hotkeyModifiers = defaults.hotkeyModifiers; });
        } else {
            settings_.settings().edit(
                [](Preferences& p) { p.compareKeyCode = Preferences::compareKeyDefault; });
        }
    });
    // Follows changes to the preferences from elsewhere too, such as a reset. The direct call
    // below fills in the texts for the first time.
    connect(&settings_, &SettingsAdapter::prefsSet, this, &KeyRecorder::refresh);
    refresh();
}

KeyRecorder::~KeyRecorder()
{
    // Removes the filter directly, since stopRecording() would also refresh buttons that are about
    // to be destroyed.
    if (recording_) qApp->removeEventFilter(this);
}

// Sets the button to the prompt while recording and to the stored key otherwise. Reset appears
// only when the stored value differs from the default and nothing is being recorded; for the
// shortcut, a difference in either the key code or the modifiers is enough.
void KeyRecorder::refresh()
{
    const Preferences& p = settings_.prefs();
    const Preferences defaults;
    bool differs = false;
    if (kind_ == Kind::shortcut) {
        differs = p.hotkeyKeyCode != defaults.hotkeyKeyCode || p.hotkeyModifiers != defaults.hotkeyModifiers;
        button_->setText(recording_ ? QStringLiteral("Type shortcut…")
                                    : HotkeyText::format(p.hotkeyKeyCode, p.hotkeyModifiers));
    } else {
        differs = p.compareKeyCode != Preferences::compareKeyDefault;
        button_->setText(recording_ ? QStringLiteral("Type a key…")
                                    : HotkeyText::format(p.compareKeyCode, 0));
    }
    reset_->setVisible(!recording_ && differs);
}

void KeyRecorder::toggleRecording()
{
    if (recording_)
        stopRecording();
    else
        startRecording();
}

void KeyRecorder::startRecording()
{
    if (recording_) return;
    // Set before refresh(), which picks the prompt by this flag.
    recording_ = true;
    qApp->installEventFilter(this);
    refresh();
}

void KeyRecorder::stopRecording()
{
    if (!recording_) return;
    qApp->removeEventFilter(this);
    recording_ = false;
    refresh();
}

bool KeyRecorder::eventFilter(QObject*, QEvent* event)
{
    if (!recording_) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // No shortcut of any window fires while a key is being recorded.
            event->accept();
            return true;
        // Returning true ends the event here, so the focused widget does not also act on the key.
        case QEvent::KeyPress:
            handle(static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::KeyRelease:
            return true;
        // Mouse events pass through, so a second click on the button can still end the recording.
        default:
            return false;
    }
}

void KeyRecorder::handle(QKeyEvent* event)
{
    // A modifier pressed on its own is the start of a combination, not a key.
    if (isModifierKey(event->key())) return;
    std::optional<qint64> code;
    // A key the table does not know leaves the code empty, and the decision functions below are
    // handed that empty value rather than a made-up code.
    if (auto mac = KeyTable::macFromEvent(event->nativeScanCode(), event->key())) code = qint64(*mac);
    const KeyModifiers modifiers = KeyTable::fromQt(event->modifiers());
    const KeyRecording::Decision decision = kind_ == Kind::shortcut
                                                ? KeyRecording::shortcut(code, modifiers)
                                                : KeyRecording::compareKey(code, modifiers);
    switch (decision.outcome) {
        case KeyRecording::Outcome::cancel:
            stopRecording();
            break;
        case KeyRecording::Outcome::beep:
            // Calling an empty std::function throws, hence the test. Recording goes on after the
            // beep.
            if (beep) beep();
            break;
        case KeyRecording::Outcome::store:
            if (kind_ == Kind::shortcut) {
                settings_.settings().edit([&](Preferences& p) { p.hotkeyKeyCode = decision.keyCode; });
                settings_.settings().edit([&](Preferences& p) { p.hotkeyModifiers = decision.modifiers; });
            } else {
                settings_.settings().edit([&](Preferences& p) { p.compareKeyCode = decision.keyCode; });
            }
            // Comes after the writes, so that the refresh() inside it shows the newly stored key.
            stopRecording();
            break;
    }
}

// A recorder that is no longer visible must not keep recording, or its filter would go on
// swallowing the application's key presses with no prompt in sight.
void KeyRecorder::hideEvent(QHideEvent* event)
{
    stopRecording();
    QWidget::hideEvent(event);
}

}  // namespace vireko
