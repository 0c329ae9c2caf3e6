// The four folders the capture engine reads and writes, resolved from environment, preferences and defaults.
#pragma once

#include "core/model/Env.h"

#include <QString>
#include <optional>

namespace vireko {

struct VirekoPaths {
    QString claudeHome;   // the agent's home, holding its "projects" folder
    QString scratchRoot;  // root of the agent's scratchpad folders
    QString supportDir;   // our own store
    QString chromeRoot;   // where the browser extension puts its screenshot folders

    bool operator==(const VirekoPaths&) const = default;

    QString projectsRoot() const;

    // A variable wins over the preference, the preference over the built-in default.
    static VirekoPaths resolve(const Env::Environment& env, const std::optional<QString>& claudeHome,
                               const std::optional<QString>& scratchRoot);
    // The built-in defaults, whatever the path variables say.
    static VirekoPaths standard(const Env::Environment& env);

    // Links, "." and ".." resolved; the input unchanged when it cannot be resolved (a missing path).
    static QString canonicalPath(const QString& path);

    // The user's home folder, and the platform folders the defaults derive from.
    static QString homeDirectory();
    static QString defaultSupportDir();
    static QString temporaryDirectory();
    // VIREKO_SCRATCH_ROOT when set, else "/tmp/claude-" and the user's numeric id.
    static QString defaultScratchRoot(const Env::Environment& env = Env::process());
};

}  // namespace vireko
