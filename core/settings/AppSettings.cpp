// Loading, saving and the folder choices of the running settings.
#include "core/settings/AppSettings.h"

#include "core/engine/ClaudeFolder.h"
#include "core/model/VirekoPaths.h"

#include <QDir>

namespace vireko {

// Holds the running preferences and keeps the store in step with them. The folder methods go
// through edit() into setPrefs(), which replaces the record, saves it if it differs, tells the
// observer, and then tells onChange. The constructor loads the record first and saves only when a
// retired key is found; one match is enough, since save() drops every retired key in a single
// write. The notices and display list live only in memory and reach the observer through
// announce().
AppSettings::AppSettings(UserDefaults& defaults, Env::Environment env)
    : defaults_(defaults), env_(std::move(env))
{
    const DefaultsDictionary stored = defaults_.dictionary();
    prefs_ = Preferences::load(stored);
    for (const QString& key : Preferences::retiredKeys()) {
        if (stored.contains(key)) {
            save();
            break;
        }
    }
}

void AppSettings::setPrefs(const Preferences& prefs)
{
    // Copied before the overwrite, since both the comparison and onChange need the earlier record.
    const Preferences old = prefs_;
    prefs_ = prefs;
    const bool changed = !(prefs_ == old);
    if (changed) save();
    announce(Field::prefs);
    if (changed && onChange) onChange(prefs_, old);
}

void AppSettings::addWatchedFolder(const QString& path)
{
    if (prefs_.watchedFolders.contains(path, Qt::CaseSensitive)) return;
    edit([&](Preferences& p) { p.watchedFolders.append(path); });
}

void AppSettings::useClaudeHome(const QString& path)
{
    const ClaudeFolder::Choice choice = ClaudeFolder::resolve(path);
    if (!choice.isHome()) {
        setSessionsNotice(sessionsRefused);
        return;
    }
    const QString folder = *choice.home;
    const QString standard = VirekoPaths::standard(env_).claudeHome;
    std::optional<QString> value;
    // Clean paths are compared, so a trailing slash still counts as the default. The value then
    // stays unset and save() removes the key.
    if (QDir::cleanPath(folder) != QDir::cleanPath(standard)) value = folder;
    edit([&](Preferences& p) { p.claudeHome = value; });
    // Clears the refusal an earlier pick may have left.
    setSessionsNotice(std::nullopt);
}

void AppSettings::useScratchRoot(const QString& path)
{
    if (!ClaudeFolder::isScratchRoot(path)) {
        setScratchNotice(scratchRefused);
        return;
    }
    std::optional<QString> value;
    if (path != VirekoPaths::standard(env_).scratchRoot) value = path;
    edit([&](Preferences& p) { p.scratchRoot = value; });
    setScratchNotice(std::nullopt);
}

void AppSettings::save()
{
    const DefaultsDictionary values = prefs_.dictionary();
    QStringList removals;
    for (const QString& key : Preferences::optionalKeys() + Preferences::retiredKeys()) {
        // Keys present in the new values are skipped, so one update never both writes and removes
        // the same key.
        if (!values.contains(key)) removals.append(key);
    }
    // A failed write is logged by the store; the running settings stay as they are.
    defaults_.update(values, removals);
}

void AppSettings::setHotkeyError(std::optional<QString> text)
{
    hotkeyError_ = std::move(text);
    announce(Field::hotkeyError);
}

void AppSettings::setHotkeyTrigger(std::optional<QString> text)
{
    // Unlike the other setters here, an equal value is not announced.
    if (text == hotkeyTrigger_) return;
    hotkeyTrigger_ = std::move(text);
    announce(Field::hotkeyTrigger);
}

void AppSettings::setLaunchAtLoginError(std::optional<QString> text)
{
    launchAtLoginError_ = std::move(text);
    announce(Field::launchAtLoginError);
}

void AppSettings::setDisplays(std::vector<DisplayInfo> displays)
{
    displays_ = std::move(displays);
    announce(Field::displays);
}

void AppSettings::setSessionsNotice(std::optional<QString> text)
{
    sessionsNotice_ = std::move(text);
    announce(Field::sessionsNotice);
}

void AppSettings::setScratchNotice(std::optional<QString> text)
{
    scratchNotice_ = std::move(text);
    announce(Field::scratchNotice);
}

void AppSettings::announce(Field field) const
{
    // Calling an empty std::function throws, so a missing observer is checked for.
    if (observer) observer(field);
}

}  // namespace vireko
