// Recognising the folders a user picks in the settings: the agent's home and a scratch root.
#pragma once

#include <QString>
#include <optional>

namespace vireko::ClaudeFolder {

// The agent's home that was recognised, or nothing ("not the agent's folder").
struct Choice {
    std::optional<QString> home;
    bool isHome() const { return home.has_value(); }
    bool operator==(const Choice&) const = default;
};

Choice resolve(const QString& folder);
bool isScratchRoot(const QString& folder);

}  // namespace vireko::ClaudeFolder
