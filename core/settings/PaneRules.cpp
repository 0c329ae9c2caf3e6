// Rules of the settings panes.
#include "core/settings/PaneRules.h"

#include "core/model/FolderActivity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <cmath>

namespace vireko::PaneRules {

std::optional<QString> overrideNote(const QString& name, const Env::Environment& env)
{
    auto value = Env::string(name, env);
    if (!value) return std::nullopt;
    return name + QLatin1Char('=') + *value + QStringLiteral(" is set and applies while it is.");
}

QString sizeText(const DisplayInfo& display)
{
    qint64 width = 0;
    qint64 height = 0;
    if (display.resolution) {
        width = display.resolution->width;
        height = display.resolution->height;
    } else {
        width = qint64(std::trunc(display.frame.width()));
        height = qint64(std::trunc(display.frame.height()));
    }
    return QString::number(width) + QStringLiteral(" × ") + QString::number(height);
}

QString unitWord(qint64 value, const QString& one, const QString& many)
{
    return value == 1 ? one : many;
}

qint64 stepped(qint64 stored, int direction, qint64 step, bool shift, ClosedRange<qint64> range)
{
    // Just the sign of `direction` matters, and 0 counts as up. With Shift, 95 and a step of 1
    // become 105, which a range of 0 to 100 clamps to 100; a stored value outside the range is
    // brought back the same way.
    const qint64 amount = step * (shift ? 10 : 1);
    qint64 next = stored + (direction < 0 ? -amount : amount);
    return std::clamp(next, range.lower, range.upper);
}

bool canList(const QString& path)
{
    // Opening is the whole test and no entry is read. The handle is closed again at once, or
    // repeated checks would use up the process's descriptors.
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

FolderStatus folderStatus(const QString& path, Date now, const ListTest& listable)
{
    struct stat info {};
    // `stat` follows symbolic links, so a link to a folder counts as a folder. Any failure of the
    // call, not just a missing path, ends up as "Not found".
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {false, QStringLiteral("Not found")};
    // A folder we cannot list is watched in name only: nothing in it would ever reach the shelf.
    if (!listable(path)) return {false, QStringLiteral("Can't be read")};
    auto newest = FolderActivity::newest(path, 4, 5000);
    // A folder without a newest entry is still found and watched; it just has no time to show.
    if (!newest) return {true, QStringLiteral("Watching")};
    return {true, QStringLiteral("Watching · last activity ") + relativeTime(*newest, now)};
}

QString relativeTime(Date then, Date now)
{
    const double delta = now.seconds - then.seconds;
    const double span = std::abs(delta);
    struct Unit {
        double seconds;
        const char* one;
        const char* many;
    };
    // The order from largest to smallest matters, since the loop takes the first unit that fits.
    // Months are 30 days and years 365, so 360 days read as "12 mo.".
    static const Unit units[] = {{365.0 * 86400, "yr.", "yr."},
                                 {30.0 * 86400, "mo.", "mo."},
                                 {7.0 * 86400, "wk.", "wk."},
                                 {86400, "day", "days"},
                                 {3600, "hr.", "hr."},
                                 {60, "min.", "min."},
                                 {1, "sec.", "sec."}};
    for (const Unit& unit : units) {
        if (span < unit.seconds) continue;
        // Counts are cut off, not rounded: 7199 seconds are "1 hr.", and 90 seconds are "1 min.".
        const qint64 count = qint64(span / unit.seconds);
        const QString amount =
            QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? unit.one : unit.many);
        return delta >= 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    // Reached when the two times are less than a second apart, in either direction.
    return QStringLiteral("now");
}

QString abbreviatedPath(const QString& path)
{
    const QString home = QDir::homePath();
    // With an empty home the prefix below would be a bare slash and "/etc" would become "~/etc";
    // with "/" as home the root itself would become "~".
    if (home.isEmpty() || home == QStringLiteral("/")) return path;
    if (path == home) return QStringLiteral("~");
    // The slash in the prefix keeps a sibling such as "/home/user2" from matching the home
    // "/home/user". The rest of the path keeps its leading slash.
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString copyright(const InfoDictionary& info)
{
    return info.string(InfoDictionary::copyrightKey).value_or(QString());
}

}  // namespace vireko::PaneRules
