// Every user setting as one value: defaults, allowed ranges, and the rules of reading and writing them in
// the user defaults.
#pragma once

#include "core/model/DisplayStyleChoice.h"
#include "core/model/Env.h"
#include "core/model/PreferenceChoices.h"
#include "core/model/ShelfItemKind.h"
#include "core/model/UserDefaults.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vireko {

struct Preferences {
    // Carbon modifier bits of the stored hot key.
    static constexpr qint64 optionKey = 2048;
    static constexpr qint64 controlKey = 4096;

    static constexpr ClosedRange<qint64> dwellRange{60, 600};
    static constexpr ClosedRange<qint64> retentionRange{1, 365};
    static constexpr ClosedRange<qint64> versionsRange{2, 9};
    static constexpr ClosedRange<qint64> pulseRange{1, 3};
    static constexpr qint64 versionsDefault = 4;
    static constexpr qint64 maxItemsDefault = 500;
    static constexpr ClosedRange<qint64> maxItemsRange{1, 5000};
    static constexpr qint64 compareKeyDefault = 9;
    // Return, Tab, Space, Delete, Escape, Forward Delete and the four arrow keys.
    static constexpr std::array<qint64, 10> compareKeysReserved{36, 48, 49, 51, 53, 117, 123, 124, 125, 126};
    // Keys of earlier versions that a save removes.
    static QStringList retiredKeys();
    // The keys of the three optional fields, present only while they hold a value.
    static QStringList optionalKeys();

    LayoutChoice layout = LayoutChoice::rail;
    qint64 hotkeyKeyCode = 49;  // Space, as a macOS virtual key code
    // Control + Option: Option + Space opens the window menu on the common Linux desktops.
    qint64 hotkeyModifiers = controlKey | optionKey;
    bool hoverEnabled = true;
    qint64 hoverDwellMs = 120;
    bool launchAtLogin = false;
    bool deleteOriginals = false;
    qint64 retentionDays = 30;
    qint64 maxItems = maxItemsDefault;
    bool compareVersions = true;
    qint64 versionsShown = versionsDefault;
    qint64 compareKeyCode = compareKeyDefault;
    ArrivalSignal arrivalSignal = ArrivalSignal::glow;
    GlowStrength glowStrength = GlowStrength::balanced;
    qint64 glowPulses = 2;
    bool pillPreview = true;
    PeekPileStyle pillPile = PeekPileStyle::fan;
    DisplayStyleChoice displayStyle = DisplayStyleChoice::defaultChoice();
    bool activeDisplayOnly = false;
    KindSet fileKinds = shownByDefault();  // stored under "fileTypes"
    QStringList extraExtensions;
    bool outsideProjectOnly = true;
    QStringList watchedFolders;
    bool quietMode = false;
    bool showInMenuBar = true;
    bool autoCheckUpdates = false;
    bool shareUsage = false;
    std::optional<QString> claudeHome;
    std::optional<QString> scratchRoot;
    std::optional<double> railSidebar;

    bool operator==(const Preferences&) const = default;

    // The defaults, with every stored value of the right type inside its allowed set taken; nothing is
    // clamped and nothing fails.
    static Preferences load(const DefaultsDictionary& stored);
    // One entry per field; the optional fields only while they hold a value.
    DefaultsDictionary dictionary() const;

    // Versions kept and shown: none while comparing is off.
    qint64 versionsKept() const;
    ArrivalSignal effectiveSignal() const;
    // A pill always glows.
    static ArrivalSignal signal(ArrivalSignal chosen, const DisplayStyleChoice& style);

    // ".PNG, tiff;;log" gives png, tiff, log: lower-case, without dots, letters and digits only, no repeats.
    static QStringList parseExtensions(const QString& text);
    // The number a settings field shows for what was typed: leading digits taken, clamped into the range;
    // text that is no number keeps `current`.
    static qint64 whole(const QString& typed, qint64 current, ClosedRange<qint64> range);
};

}  // namespace vireko
