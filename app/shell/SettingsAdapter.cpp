// The settings object as a QObject.
#include "app/shell/SettingsAdapter.h"

namespace vireko {

// Turns the settings' observer callback into Qt signals, one case per field. For preferences,
// prefsSet goes out on each report, while prefsChanged follows only when the value differs from
// the copy in last_. The settings object must outlive the adapter, whose destructor still writes
// to it.
SettingsAdapter::SettingsAdapter(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), last_(settings.prefs())
{
    settings_.observer = [this](AppSettings::Field field) {
        switch (field) {
        case AppSettings::Field::prefs:
            Q_EMIT prefsSet();
            if (!(settings_.prefs() == last_)) {
                // Stored before the signal, so a slot that edits the preferences again is compared
                // with the new value.
                last_ = settings_.prefs();
                Q_EMIT prefsChanged();
            }
            break;
        case AppSettings::Field::hotkeyError:
            Q_EMIT hotkeyErrorChanged();
            break;
        case AppSettings::Field::launchAtLoginError:
            Q_EMIT launchAtLoginErrorChanged();
            break;
        case AppSettings::Field::displays:
            Q_EMIT displaysChanged();
            break;
        case AppSettings::Field::sessionsNotice:
            Q_EMIT sessionsNoticeChanged();
            break;
        case AppSettings::Field::scratchNotice:
            Q_EMIT scratchNoticeChanged();
            break;
        }
    };
}

SettingsAdapter::~SettingsAdapter()
{
    // The observer captures this, so it must not stay behind when the adapter goes.
    settings_.observer = nullptr;
}

}  // namespace vireko
