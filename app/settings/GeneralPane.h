// The General pane: login, tray icon, the shortcut, hovering and quiet mode.
#pragma once

#include "app/settings/PaneView.h"

class QSlider;

namespace vireko {

class KeyRecorder;

class GeneralPane : public PaneView {
    Q_OBJECT
public:
    explicit GeneralPane(SettingsAdapter& settings, QWidget* parent = nullptr);
    void refresh() override;

    KeyRecorder* recorder() const { return recorder_; }
    QSlider* dwellSlider() const { return slider_; }
    QLabel* dwellText() const { return dwellText_; }

private:
    SettingToggle* launch_;
    SettingToggle* menuBar_;
    SettingRow* shortcut_;
    KeyRecorder* recorder_;
    SettingToggle* hover_;
    SettingRow* delay_;
    QSlider* slider_;
    QLabel* dwellText_;
    SettingToggle* quiet_;
};

}  // namespace vireko
