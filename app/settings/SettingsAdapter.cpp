// The settings object as a QObject.
#include "app/settings/SettingsAdapter.h"

#include <QHash>

namespace vireko {

namespace {

// Relays the settings object's single observer callback as Qt signals, so that many views can
// listen. A table keyed by the object's address lets code that holds just the settings find the
// adapter. The adapter fills both the table entry and the observer when built and clears them when
// destroyed, so the settings must outlive it.
QHash<const AppSettings*, SettingsAdapter*>& adapters()
{
    static QHash<const AppSettings*, SettingsAdapter*> table;
    return table;
}

}  // namespace

SettingsAdapter* SettingsAdapter::of(const AppSettings& settings)
{
    return adapters().value(&settings, nullptr);
}

SettingsAdapter::SettingsAdapter(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), last_(settings.prefs())
{
    adapters().insert(&settings_, this);
    settings_.observer = [this](AppSettings::Field field) {
        switch (field) {
        case AppSettings::Field::prefs:
            Q_EMIT prefsSet();
            if (!(settings_.prefs() == last_)) {
                // The copy is updated before the signal, so a slot that stores again is compared
                // with the new values.
                last_ = settings_.prefs();
                Q_EMIT prefsChanged();
            }
            break;
        case AppSettings::Field::hotkeyError:
        case AppSettings::Field::hotkeyTrigger:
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
    // The callback captures this adapter and must not outlast it.
    settings_.observer = nullptr;
    // An adapter made later for the same settings may own the entry by now.
    if (adapters().value(&settings_) == this) adapters().remove(&settings_);
}

}  // namespace vireko
