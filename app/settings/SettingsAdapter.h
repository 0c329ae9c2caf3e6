// The settings object as a QObject: one signal per published value, for the views that watch them.
#pragma once

#include "core/settings/AppSettings.h"

#include <QObject>

namespace vireko {

class SettingsAdapter : public QObject {
    Q_OBJECT
public:
    explicit SettingsAdapter(AppSettings& settings, QObject* parent = nullptr);
    ~SettingsAdapter() override;

    // The adapter of a settings object, for the windows a factory is handed only the settings object for.
    static SettingsAdapter* of(const AppSettings& settings);

    AppSettings& settings() const { return settings_; }
    const Preferences& prefs() const { return settings_.prefs(); }

Q_SIGNALS:
    // After every store into the preferences, changed or not (as a view re-reads what it shows).
    void prefsSet();
    // After a store that changed them, with the change already saved.
    void prefsChanged();
    // The hot-key row's texts: its error or the trigger the desktop bound.
    void hotkeyErrorChanged();
    void launchAtLoginErrorChanged();
    void displaysChanged();
    void sessionsNoticeChanged();
    void scratchNoticeChanged();

private:
    AppSettings& settings_;
    Preferences last_;
};

}  // namespace vireko
