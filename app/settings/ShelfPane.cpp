// The Shelf pane.
#include "app/settings/ShelfPane.h"

#include "app/settings/ShelfPreview.h"

#include "app/settings/KeyRecorder.h"
#include "core/settings/PaneRules.h"

#include <algorithm>

namespace vireko {

namespace {

// Builds a settings form and keeps its controls in step with the preferences. The constructor
// creates the rows, then connects the controls so that a user's change becomes a small function
// that edits Preferences. Control runs the other way in refresh, which copies the current
// preferences into the controls and decides which rows are shown. Pickers deal only in positions,
// so values are translated through fixed arrays one way and indexOf the other. The number fields
// and the key recorder are handed the settings directly and are not connected here.
template <typename E, std::size_t N>
int indexOf(const std::array<E, N>& all, E value)
{
    // A value that is not in the array gives N, one past the last valid position: 3 for an array
    // of three.
    return int(std::find(all.begin(), all.end(), value) - all.begin());
}

}  // namespace

ShelfPane::ShelfPane(SettingsAdapter& settings, Env::Environment env, QWidget* parent)
    : PaneView(settings, parent), env_(std::move(env))
{
    FormSection* layoutSection = form_->section(QStringLiteral("Layout"));
    // The labels must stand in the order of allLayoutChoices, since the handler below uses the
    // picked position as an index into that array. The same holds for the signal, pile and glow
    // pickers and their arrays.
    layout_ = new SegmentedPicker(QStringLiteral("Shelf arrangement"),
                                  {QStringLiteral("Session sidebar"), QStringLiteral("Turn stacks")});
    layoutPreview_ = new ShelfPreview(ShelfPreview::Scene::layout);
    layoutSection->add(new PreviewedRow(QStringLiteral("Shelf arrangement"),
                                        QStringLiteral("How sessions and their items are laid out."), layout_,
                                        layoutPreview_));
    activeOnly_ = layoutSection->add(
        new SettingToggle(QStringLiteral("Open the shelf on the active display only"), std::nullopt));

    FormSection* items = form_->section(QStringLiteral("New items"));
    signal_ =
        new SegmentedPicker(QStringLiteral("Signal"), {QStringLiteral("Glow"), QStringLiteral("Count")});
    signalPreview_ = new ShelfPreview(ShelfPreview::Scene::signal);
    signalRow_ = items->add(new PreviewedRow(QStringLiteral("Signal"),
                                             QStringLiteral("How the shelf signals a new item."), signal_,
                                             signalPreview_));
    preview_ = new ToggleSwitch(QStringLiteral("Show a preview"));
    // This preview plays the same scene as signalPreview_, but the two are not seen together:
    // refresh shows one row for a pill and the other for the remaining styles.
    pillPreview_ = new ShelfPreview(ShelfPreview::Scene::signal);
    previewRow_ = items->add(new PreviewedRow(QStringLiteral("Show a preview"),
                                              QStringLiteral("Shows a preview of each new item."), preview_,
                                              pillPreview_));
    pile_ = menuPicker(QStringLiteral("Preview arrangement"),
                       {QStringLiteral("Fan"), QStringLiteral("Count"), QStringLiteral("Stack")});
    pileRow_ = items->add(new SettingRow(QStringLiteral("Preview arrangement"), std::nullopt, pile_));
    glow_ = menuPicker(QStringLiteral("Glow strength"),
                       {QStringLiteral("Subtle"), QStringLiteral("Balanced"), QStringLiteral("Strong")});
    glowRow_ = items->add(new SettingRow(QStringLiteral("Glow strength"), std::nullopt, glow_));
    QStringList counts;
    // Both ends of the range are included, so the entry at position i stands for lower + i. With a
    // range of 1 to 3 the entries would be 1, 2 and 3, and position 2 would mean three pulses.
    for (qint64 n = Preferences::pulseRange.lower; n <= Preferences::pulseRange.upper; ++n)
        counts << QString::number(n);
    pulses_ = menuPicker(QStringLiteral("Pulse count"), counts);
    pulseRow_ = items->add(new SettingRow(QStringLiteral("Pulse count"), std::nullopt, pulses_));

    FormSection* comparison = form_->section(QStringLiteral("File Comparison"));
    compare_ = comparison->add(
        new SettingToggle(QStringLiteral("Compare versions of rewritten images"),
                          QStringLiteral("Turning this off deletes the versions already kept.")));
    // The field gets the settings and the member it edits, so it needs no connection below and no
    // value from refresh. The retention and maximum fields work the same way.
    versions_ = new WholeNumberField(settings_, &Preferences::versionsShown, Preferences::versionsRange, 1,
                                     QStringLiteral("version"), QStringLiteral("versions"), 48);
    versionsRow_ =
        comparison->add(new SettingRow(QStringLiteral("Versions in the viewer"), std::nullopt, versions_));
    compareKey_ = new KeyRecorder(KeyRecorder::Kind::compareKey, settings_);
    compareKeyRow_ = comparison->add(new SettingRow(
        QStringLiteral("Keyboard shortcut"), QStringLiteral("Toggles the comparison viewer"), compareKey_));

    FormSection* history = form_->section(QStringLiteral("History & Storage"));
    retention_ = new WholeNumberField(settings_, &Preferences::retentionDays, Preferences::retentionRange, 1,
                                      QStringLiteral("day"), QStringLiteral("days"), 48);
    retentionRow_ = history->add(new SettingRow(QStringLiteral("Keep items for"), std::nullopt, retention_));
    maxItems_ = new WholeNumberField(settings_, &Preferences::maxItems, Preferences::maxItemsRange, 10,
                                     QStringLiteral("item"), QStringLiteral("items"), 56);
    maxItemsRow_ = history->add(new SettingRow(QStringLiteral("Maximum items"), std::nullopt, maxItems_));
    deleteOriginals_ = history->add(
        new SettingToggle(QStringLiteral("Move original file to Trash on delete"), std::nullopt));

    // activated comes from the user's pick, and the position is used unchecked, so the picker may
    // not hold more entries than the array.
    connect(layout_, &SegmentedPicker::activated, this,
            [this](int i) { edit([i](Preferences& p) { p.layout = allLayoutChoices[std::size_t(i)]; }); });
    connect(activeOnly_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.activeDisplayOnly = on; }); });
    // The signal, the preview switch and the comparison switch go through revealingEdit because
    // refresh uses their values to decide which rows are shown. The other handlers use plain edit.
    connect(signal_, &SegmentedPicker::activated, this, [this](int i) {
        revealingEdit([i](Preferences& p) { p.arrivalSignal = allArrivalSignals[std::size_t(i)]; });
    });
    connect(preview_, &QAbstractButton::toggled, this,
            [this](bool on) { revealingEdit([on](Preferences& p) { p.pillPreview = on; }); });
    connect(pile_, &QComboBox::activated, this,
            [this](int i) { edit([i](Preferences& p) { p.pillPile = allPeekPileStyles[std::size_t(i)]; }); });
    connect(glow_, &QComboBox::activated, this, [this](int i) {
        edit([i](Preferences& p) { p.glowStrength = allGlowStrengths[std::size_t(i)]; });
    });
    connect(pulses_, &QComboBox::activated, this, [this](int i) {
        // Undoes the offset of the menu, whose first entry is the lower bound and not zero.
        edit([i](Preferences& p) { p.glowPulses = Preferences::pulseRange.lower + i; });
    });
    connect(compare_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { revealingEdit([on](Preferences& p) { p.compareVersions = on; }); });
    connect(deleteOriginals_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.deleteOriginals = on; }); });
    // Comes last because refresh dereferences the rows and controls without null checks, so it may
    // not run before they exist.
    watch();
}

void ShelfPane::refresh()
{
    const Preferences& p = settings_.prefs();
    showChoice(layout_, indexOf(allLayoutChoices, p.layout));
    layoutPreview_->setPreferences(p);
    activeOnly_->setOn(p.activeDisplayOnly);

    // A pill always glows, so its shape offers the preview of new items in place of the signal.
    const bool pill = p.displayStyle.isPill();
    signalPreview_->setPreferences(p);
    pillPreview_->setPreferences(p);
    showChoice(signal_, indexOf(allArrivalSignals, p.arrivalSignal));
    {
        // setChecked emits toggled when the state changes, even when code makes the change.
        // Without the blocker, showing a preference would run the handler and write it back as an
        // edit.
        QSignalBlocker block(preview_);
        preview_->setChecked(p.pillPreview);
    }
    showChoice(pile_, indexOf(allPeekPileStyles, p.pillPile));
    showChoice(glow_, indexOf(allGlowStrengths, p.glowStrength));
    // The reverse of the handler's sum: with a lower bound of 1, three pulses select position 2.
    showChoice(pulses_, int(p.glowPulses - Preferences::pulseRange.lower));
    const bool glows = p.arrivalSignal == ArrivalSignal::glow;
    // Four cases result. A pill with preview shows the preview, arrangement and glow rows; a pill
    // without it shows preview, glow and pulses. Other styles show signal, glow and pulses when
    // the signal is glow, and the signal row alone when it is count.
    reveal_.setShown(signalRow_, !pill);
    reveal_.setShown(previewRow_, pill);
    reveal_.setShown(pileRow_, pill && p.pillPreview);
    reveal_.setShown(glowRow_, pill || glows);
    reveal_.setShown(pulseRow_, pill ? !p.pillPreview : glows);

    compare_->setOn(p.compareVersions);
    // Hiding these rows leaves their stored values alone, so they return unchanged when comparison
    // is switched on again.
    reveal_.setShown(versionsRow_, p.compareVersions);
    reveal_.setShown(compareKeyRow_, p.compareVersions);
    // A note about the environment variable takes the place of the usual description when there is
    // one. The two history rows have no description to fall back on, so they pass the optional
    // result straight on.
    versionsRow_->setDetail(PaneRules::overrideNote(QStringLiteral("VIREKO_VERSIONS"), env_)
                                .value_or(QStringLiteral("Number of file versions to keep")));
    retentionRow_->setDetail(PaneRules::overrideNote(QStringLiteral("VIREKO_RETENTION_DAYS"), env_));
    maxItemsRow_->setDetail(PaneRules::overrideNote(QStringLiteral("VIREKO_MAX_ITEMS"), env_));
    deleteOriginals_->setOn(p.deleteOriginals);
}

}  // namespace vireko
