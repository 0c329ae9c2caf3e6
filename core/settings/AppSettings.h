// The settings while the program runs: the preferences loaded from the user defaults, saved whole at every
// real change before anyone is told, and the notices the settings window shows beside them.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/NativeResolution.h"
#include "core/model/Env.h"
#include "core/model/Preferences.h"
#include "core/model/UserDefaults.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vireko {

// One connected display as the display settings list it.
struct DisplayInfo {
    QString id;    // the display's UUID text
    QString name;  // the screen's name
    Rect frame;    // in global screen coordinates
    std::optional<PixelSize> resolution;

    bool operator==(const DisplayInfo&) const = default;
};

class AppSettings {
public:
    // What an observer is told was set; `prefs` is announced on every store, changed or not.
    enum class Field { prefs, hotkeyError, launchAtLoginError, displays, sessionsNotice, scratchNotice, hotkeyTrigger };
    using ChangeHandler = std::function<void(const Preferences& now, const Preferences& old)>;
    using Observer = std::function<void(Field)>;

    static inline const QString sessionsRefused = QStringLiteral(
        "Choose the folder Claude Code keeps its sessions in (~/.claude, or its projects folder), or add this "
        "one under Watched folders.");
    static inline const QString scratchRefused = QStringLiteral(
        "Choose the folder Claude Code keeps its scratchpads in, or add this one under Watched folders.");

    // Loads the preferences; a store that still holds a retired key is rewritten at once in the current
    // form (the change handler is not set yet, so nobody is told). `env` gives the default folders.
    explicit AppSettings(UserDefaults& defaults, Env::Environment env = Env::process());

    const Preferences& prefs() const { return prefs_; }
    // Stores the record: when it differs from the current one it is saved, then reported to onChange.
    void setPrefs(const Preferences& prefs);
    // Edits one or more fields through a copy, then stores it as setPrefs does.
    template <typename Edit>
    void edit(Edit&& change)
    {
        Preferences copy = prefs_;
        change(copy);
        setPrefs(copy);
    }

    bool hoverActive() const { return prefs_.hoverEnabled && !prefs_.quietMode; }

    // Appends the path unless the list holds exactly that text already; used as given.
    void addWatchedFolder(const QString& path);
    // A folder the user picked as the agent's home: stored (nothing when it is the default home), or refused
    // with `sessionsNotice`.
    void useClaudeHome(const QString& path);
    // A folder the user picked as the scratch root: stored (nothing when it is the default root, compared as
    // written), or refused with `scratchNotice`.
    void useScratchRoot(const QString& path);

    // Writes every field and removes the keys of unset optional fields and the retired keys, in one write.
    void save();

    const std::optional<QString>& hotkeyError() const { return hotkeyError_; }
    void setHotkeyError(std::optional<QString> text);
    // The trigger the desktop bound the shortcut to, as it names it, where the desktop chooses it.
    const std::optional<QString>& hotkeyTrigger() const { return hotkeyTrigger_; }
    void setHotkeyTrigger(std::optional<QString> text);
    const std::optional<QString>& launchAtLoginError() const { return launchAtLoginError_; }
    void setLaunchAtLoginError(std::optional<QString> text);
    const std::vector<DisplayInfo>& displays() const { return displays_; }
    void setDisplays(std::vector<DisplayInfo> displays);
    const std::optional<QString>& sessionsNotice() const { return sessionsNotice_; }
    void setSessionsNotice(std::optional<QString> text);
    const std::optional<QString>& scratchNotice() const { return scratchNotice_; }
    void setScratchNotice(std::optional<QString> text);

    ChangeHandler onChange;
    Observer observer;

    UserDefaults& defaults() const { return defaults_; }

private:
    void announce(Field field) const;

    UserDefaults& defaults_;
    Env::Environment env_;
    Preferences prefs_;
    std::optional<QString> hotkeyError_;
    std::optional<QString> hotkeyTrigger_;
    std::optional<QString> launchAtLoginError_;
    std::vector<DisplayInfo> displays_;
    std::optional<QString> sessionsNotice_;
    std::optional<QString> scratchNotice_;
};

}  // namespace vireko
