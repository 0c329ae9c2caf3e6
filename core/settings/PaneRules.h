// Rules of the settings panes that need no window: override notes, display size texts, folder statuses,
// relative times, and the facts the About pane shows from the information dictionary.
#pragma once

#include "core/model/Date.h"
#include "core/model/Env.h"
#include "core/model/InfoDictionary.h"
#include "core/settings/AppSettings.h"

#include <QString>
#include <functional>
#include <optional>

namespace vireko {

namespace PaneRules {

// "NAME=value is set and applies while it is." while the variable holds something other than blanks.
std::optional<QString> overrideNote(const QString& name, const Env::Environment& env);

// "2560 × 1440": the native pixel size when known, else the frame with fractions dropped.
QString sizeText(const DisplayInfo& display);

// "1 day" / "2 days": the unit word for a value.
QString unitWord(qint64 value, const QString& one, const QString& many);

// One step of a number field: `direction` times `step` (ten times with Shift), clamped into the range.
qint64 stepped(qint64 stored, int direction, qint64 step, bool shift, ClosedRange<qint64> range);

struct FolderStatus {
    bool found = false;  // false shows the orange dot
    QString text;
    bool operator==(const FolderStatus&) const = default;
};

// Whether a directory's entries can be listed; the real test opens it.
using ListTest = std::function<bool(const QString& path)>;
bool canList(const QString& path);

// "Not found" for nothing or no folder at the path, "Can't be read" for a folder that cannot be listed,
// else "Watching", with " · last activity " and the time since the newest entry when there is one.
// Reads the file system: run it off the GUI thread.
FolderStatus folderStatus(const QString& path, Date now, const ListTest& listable = canList);

// "5 min. ago", "3 hr. ago", "2 days ago", "in 4 min.", "now".
QString relativeTime(Date then, Date now);

// The home folder written as "~".
QString abbreviatedPath(const QString& path);

// The copyright line, empty when the dictionary has none.
QString copyright(const InfoDictionary& info);

}  // namespace PaneRules

}  // namespace vireko
