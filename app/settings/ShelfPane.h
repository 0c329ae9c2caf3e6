// The Shelf pane: arrangement, how new items are signalled, kept versions and the compare key, history.
#pragma once

#include "app/settings/PaneView.h"

namespace vireko {

// Declares a settings pane that owns no preference values itself: it holds pointers to its rows
// and controls, filled in by the constructor, and refresh brings them up to date from the
// settings. The accessors hand out the live controls, so a change made through one acts on the
// pane itself.
class KeyRecorder;
class ShelfPreview;

class ShelfPane : public PaneView {
    Q_OBJECT
public:
    // The environment can be passed in, so the override notes can be produced for variables the
    // process does not have.
    explicit ShelfPane(SettingsAdapter& settings, Env::Environment env = Env::process(),
                       QWidget* parent = nullptr);
    void refresh() override;

    SegmentedPicker* layoutPicker() const { return layout_; }
    SegmentedPicker* signalPicker() const { return signal_; }
    QComboBox* glowPicker() const { return glow_; }
    QComboBox* pulsePicker() const { return pulses_; }
    QComboBox* pilePicker() const { return pile_; }
    ToggleSwitch* previewSwitch() const { return preview_; }
    KeyRecorder* compareRecorder() const { return compareKey_; }
    WholeNumberField* versionsField() const { return versions_; }
    WholeNumberField* retentionField() const { return retention_; }
    WholeNumberField* maxItemsField() const { return maxItems_; }

private:
    Env::Environment env_;
    // The constructor body assigns these pointers; none may be read before that.
    SegmentedPicker* layout_;
    ShelfPreview* layoutPreview_;
    SettingToggle* activeOnly_;
    // Rows are kept apart from their controls because refresh shows, hides and annotates whole
    // rows.
    PreviewedRow* signalRow_;
    SegmentedPicker* signal_;
    ShelfPreview* signalPreview_;
    PreviewedRow* previewRow_;
    ToggleSwitch* preview_;
    ShelfPreview* pillPreview_;
    SettingRow* pileRow_;
    QComboBox* pile_;
    SettingRow* glowRow_;
    QComboBox* glow_;
    SettingRow* pulseRow_;
    QComboBox* pulses_;
    SettingToggle* compare_;
    SettingRow* versionsRow_;
    WholeNumberField* versions_;
    SettingRow* compareKeyRow_;
    KeyRecorder* compareKey_;
    SettingRow* retentionRow_;
    WholeNumberField* retention_;
    SettingRow* maxItemsRow_;
    WholeNumberField* maxItems_;
    SettingToggle* deleteOriginals_;
};

}  // namespace vireko
