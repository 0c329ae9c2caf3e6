// Which pane of the settings window is selected, remembered across launches, and whether the window shows.
#pragma once

#include "core/model/UserDefaults.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace vireko {

// The panes in sidebar order.
enum class SettingsPane { general, displays, shelf, files, folders, about };

inline constexpr std::array<SettingsPane, 6> allSettingsPanes{SettingsPane::general, SettingsPane::displays,
                                                              SettingsPane::shelf,   SettingsPane::files,
                                                              SettingsPane::folders, SettingsPane::about};
// The panes at the top of the sidebar; About sits at its foot.
inline constexpr std::array<SettingsPane, 5> mainSettingsPanes{SettingsPane::general, SettingsPane::displays,
                                                               SettingsPane::shelf, SettingsPane::files,
                                                               SettingsPane::folders};

QString rawValue(SettingsPane pane);
std::optional<SettingsPane> settingsPaneFromRaw(const QString& raw);
QString title(SettingsPane pane);

class SettingsNavigation {
public:
    static inline const QString paneKey = QStringLiteral("preferencesPane");

    // Starts on the stored pane; a missing or unknown value starts on General.
    explicit SettingsNavigation(UserDefaults& defaults);

    SettingsPane pane() const { return pane_; }
    // Every selection is stored, the one already selected too, and then reported.
    void setPane(SettingsPane pane);

    bool visible() const { return visible_; }
    void setVisible(bool visible);

    std::function<void()> onPaneChange;
    std::function<void()> onVisibleChange;

private:
    UserDefaults& defaults_;
    SettingsPane pane_ = SettingsPane::general;
    bool visible_ = false;
};

}  // namespace vireko
