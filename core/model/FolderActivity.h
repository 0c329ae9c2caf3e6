// The most recent modification time under a folder, bounded in depth and in entries looked at.
#pragma once

#include "core/model/Date.h"

#include <QString>
#include <optional>

namespace vireko::FolderActivity {

// Hidden entries are never visited; folders count like files. Entries directly inside `folder` are at
// level 1, and nothing below level `depth` is visited. Stops after `limit` entries (at least one).
std::optional<Date> newest(const QString& folder, int depth, int limit);

}  // namespace vireko::FolderActivity
