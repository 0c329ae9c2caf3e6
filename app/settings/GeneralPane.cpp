// The General pane.
#include "app/settings/GeneralPane.h"

#include "app/settings/KeyRecorder.h"
#include "core/settings/HotkeyText.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QSlider>

namespace vireko {

namespace {

// Builds the page for login, the menu bar icon, the shortcut, hovering and quiet mode. A toggle or
// the slider writes its one preference through edit(), and refresh() copies the stored values back
// into the controls. The slider counts steps of this many milliseconds from the lower end of
// dwellRange, so its range, its handler and refresh() must use the same step and origin.
constexpr qint64 dwellStep = 20;

}  // namespace

GeneralPane::GeneralPane(SettingsAdapter& settings, QWidget* parent) : PaneView(settings, parent)
{
    FormSection* first = form_->section();
    launch_ = first->add(new SettingToggle(QStringLiteral("Launch at login"), std::nullopt));
    menuBar_ = first->add(new SettingToggle(QStringLiteral("Show menu bar icon"), std::nullopt));

    FormSection* opening = form_->section(QStringLiteral("Opening the shelf"));
    recorder_ = new KeyRecorder(KeyRecorder::Kind::shortcut, settings_);
    shortcut_ = opening->add(new SettingRow(QStringLiteral("Keyboard shortcut"), std::nullopt, recorder_));
    hover_ = opening->add(new SettingToggle(QStringLiteral("Open on hover"), std::nullopt));

    auto* delayControl = new QWidget;
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setAccessibleName(QStringLiteral("Hover delay"));
    // The slider holds a step index, not milliseconds. If the range ran from 100 to 500 ms, the
    // index would go from 0 to 20.
    slider_->setRange(0, int((Preferences::dwellRange.upper - Preferences::dwellRange.lower) / dwellStep));
    slider_->setFixedWidth(180);
    dwellText_ = secondaryLabel({}, 12);
    // Digits of equal width in a right-aligned label of fixed width keep the text and the slider
    // from shifting as the number changes.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(12);
    dwellText_->setFont(digits);
    dwellText_->setFixedWidth(54);
    dwellText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* delayLayout = new QHBoxLayout(delayControl);
    delayLayout->setContentsMargins(0, 0, 0, 0);
    delayLayout->setSpacing(10);
    delayLayout->addWidget(slider_);
    delayLayout->addWidget(dwellText_);
    delay_ = opening->add(new SettingRow(QStringLiteral("Hover delay"),
                                         QStringLiteral("The duration the shelf waits before opening."),
                                         delayControl));

    FormSection* last = form_->section();
    quiet_ = last->add(new SettingToggle(
        QStringLiteral("Quiet mode"),
        QStringLiteral(
            "Hides the new-item signal and turns off “Open on hover”, leaving only the keyboard shortcut.")));

    connect(launch_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.launchAtLogin = on; }); });
    connect(menuBar_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.showInMenuBar = on; }); });
    connect(hover_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.hoverEnabled = on; }); });
    connect(quiet_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.quietMode = on; }); });
    connect(slider_, &QSlider::valueChanged, this, [this](int index) {
        // Index 3 stands for 60 ms above the lower end. The widening to qint64 comes before the
        // multiplication.
        const qint64 ms = Preferences::dwellRange.lower + qint64(index) * dwellStep;
        edit([ms](Preferences& p) { p.hoverDwellMs = ms; });
    });
    watch();
}

void GeneralPane::refresh()
{
    const Preferences& p = settings_.prefs();
    AppSettings& s = settings_.settings();
    launch_->setOn(p.launchAtLogin);
    launch_->setDetail(s.launchAtLoginError());
    menuBar_->setOn(p.showInMenuBar);

    // One line has room for one message, so the order is the priority: an error first, then the
    // trigger the desktop reports, then a conflict note, and the plain description when there is
    // none of these.
    if (s.hotkeyError())
        shortcut_->setDetail(s.hotkeyError());
    else if (s.hotkeyTrigger())
        shortcut_->setDetail(QStringLiteral("The desktop opens the shelf with ") + *s.hotkeyTrigger() +
                             QStringLiteral("."));
    else if (auto note = HotkeyText::conflictNote(p.hotkeyKeyCode, p.hotkeyModifiers))
        shortcut_->setDetail(note);
    else
        shortcut_->setDetail(QStringLiteral("Opens and closes the shelf on display."));

    hover_->setOn(p.hoverEnabled);
    // Hiding the row leaves the stored delay untouched, so it is back when hovering is turned on
    // again.
    delay_->setVisible(p.hoverEnabled);
    {
        // setValue() would otherwise emit valueChanged and write the rounded delay over the stored
        // one. Adding half a step rounds to the nearest index: 50 ms above the lower end gives (50
        // + 10) / 20 = 3, which the handler would store as 60. The text beside the slider shows
        // the stored number unrounded.
        QSignalBlocker block(slider_);
        slider_->setValue(int((p.hoverDwellMs - Preferences::dwellRange.lower + dwellStep / 2) / dwellStep));
    }
    dwellText_->setText(QString::number(p.hoverDwellMs) + QStringLiteral(" ms"));
    quiet_->setOn(p.quietMode);
}

}  // namespace vireko
