// Asking the user for one folder.
#pragma once

#include <QString>
#include <optional>

namespace vireko::FolderPicker {

inline const QString sessionsMessage = QStringLiteral(
    "Choose the folder Claude Code keeps its sessions in (~/.claude), the one with a projects folder inside.");
inline const QString scratchMessage = QStringLiteral("Choose the folder Claude Code keeps its scratchpads in.");

// Runs a modal folder dialog whose accept button reads `prompt`, opened at the nearest existing folder of
// `start`; the chosen folder's path, or nothing when cancelled.
std::optional<QString> choose(const QString& prompt, const std::optional<QString>& message,
                              const std::optional<QString>& start, bool showHidden);

}  // namespace vireko::FolderPicker
