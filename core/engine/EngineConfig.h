// What the capture engine is told: where to look, what to accept and how much to keep.
#pragma once

#include "core/model/Env.h"
#include "core/model/Preferences.h"
#include "core/model/ShelfItemKind.h"
#include "core/model/VirekoPaths.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace vireko {

struct EngineConfig {
    // What a new configuration asks of the running engine.
    enum class Change { none, update, restart };

    static constexpr qint64 versionsDefault = Preferences::versionsDefault;
    static constexpr qint64 maxItemsDefault = Preferences::maxItemsDefault;
    static constexpr ClosedRange<qint64> maxItemsRange = Preferences::maxItemsRange;

    VirekoPaths paths;
    qint64 retentionDays;
    QStringList ignoreGlobs;
    qint64 maxItems;
    double chromeHold = 5.0;      // seconds a new browser screenshot is held before it is taken
    double recentWindow = 600.0;  // seconds back that scans reach, and that a transcript stays open
    KindSet fileKinds = shownByDefault();
    QSet<QString> extraExtensions;  // lower-case, without the dot
    bool outsideProjectOnly = true;
    QStringList watchedFolders;  // as the user gave them; a leading "~" allowed
    qint64 versionsShown = versionsDefault;

    EngineConfig(VirekoPaths paths, qint64 retentionDays, QStringList ignoreGlobs, qint64 maxItems);

    // The configuration of the preferences, with VIREKO_RETENTION_DAYS, VIREKO_MAX_ITEMS and
    // VIREKO_VERSIONS overriding them while set and valid.
    static EngineConfig make(const Preferences& prefs, const Env::Environment& env);

    bool operator==(const EngineConfig&) const = default;

    // Called on the new configuration with the old one: other folders need a new engine, any other
    // difference an update.
    Change change(const EngineConfig& old) const;

    // The watched folders with a leading "~" expanded and made canonical, in order, repeats kept.
    QStringList folderRoots() const;
};

}  // namespace vireko
