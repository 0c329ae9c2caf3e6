// The screenshots the agent's browser extension saves in "claude-chrome-screenshots-" folders.
#pragma once

#include "core/model/Date.h"

#include <QStringList>

namespace vireko::ChromeScreenshots {

inline constexpr char16_t folderPrefix[] = u"claude-chrome-screenshots-";

// ".../claude-chrome-screenshots-*/screenshot-*.jpg" (the extension in any case).
bool matches(const QString& path);
// A screenshot folder we may read: the shared temporary folder lets any local user create one, so only a
// directory of this user's that nobody else may write counts.
bool folderIsTrusted(const QString& folder);
// Screenshots in trusted folders directly under `root` modified at or after `now - window`, as regular
// files only, folder by folder in listing order.
QStringList files(const QString& root, double window, Date now);

}  // namespace vireko::ChromeScreenshots
