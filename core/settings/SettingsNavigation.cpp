// The selected settings pane and its stored form.
#include "core/settings/SettingsNavigation.h"

namespace vireko {

QString rawValue(SettingsPane pane)
{
    switch (pane) {
        case SettingsPane::general:
            return QStringLiteral("general");
        case SettingsPane::displays:
            return QStringLiteral("displays");
        case SettingsPane::shelf:
            return QStringLiteral("shelf");
        case SettingsPane::files:
            return QStringLiteral("files");
        case SettingsPane::folders:
            return QStringLiteral("folders");
        case SettingsPane::about:
            return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsPane> settingsPaneFromRaw(const QString& raw)
{
    for (SettingsPane pane : allSettingsPanes)
        if (rawValue(pane) == raw) return pane;
    return std::nullopt;
}

QString title(SettingsPane pane)
{
    switch (pane) {
        case SettingsPane::general:
            return QStringLiteral("General");
        case SettingsPane::displays:
            return QStringLiteral("Displays");
        case SettingsPane::shelf:
            return QStringLiteral("Shelf");
        case SettingsPane::files:
            return QStringLiteral("Files");
        case SettingsPane::folders:
            return QStringLiteral("Folders");
        case SettingsPane::about:
            return QStringLiteral("About");
    }
    return {};
}

SettingsNavigation::SettingsNavigation(UserDefaults& defaults) : defaults_(defaults)
{
    if (auto stored = defaults_.value(paneKey)) {
        if (auto text = stored->text()) {
            if (auto pane = settingsPaneFromRaw(*text)) pane_ = *pane;
        }
    }
}

void SettingsNavigation::setPane(SettingsPane pane)
{
    pane_ = pane;
    defaults_.set(paneKey, DefaultsValue(rawValue(pane)));
    if (onPaneChange) onPaneChange();
}

void SettingsNavigation::setVisible(bool visible)
{
    if (visible_ == visible) return;
    visible_ = visible;
    if (onVisibleChange) onVisibleChange();
}

}  // namespace vireko
