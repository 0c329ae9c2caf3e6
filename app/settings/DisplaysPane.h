// The Displays pane: the connected displays with their sizes, and the shelf style with the pill's side.
#pragma once

#include "app/settings/PaneView.h"

#include <QVBoxLayout>

namespace vireko {

class ShelfPreview;

class DisplaysPane : public PaneView {
    Q_OBJECT
public:
    explicit DisplaysPane(SettingsAdapter& settings, QWidget* parent = nullptr);
    void refresh() override;

    SegmentedPicker* stylePicker() const { return style_; }
    QComboBox* sidePicker() const { return side_; }
    FormSection* positionSection() const { return position_; }
    // The display rows: name and size text, in list order.
    QList<std::pair<QString, QString>> displayRows() const;
    QLabel* emptyNote() const { return empty_; }

private:
    FormSection* displays_;
    QLabel* empty_;
    std::vector<DisplayInfo> shown_;
    std::vector<SettingRow*> rows_;
    SegmentedPicker* style_;
    ShelfPreview* preview_;
    FormSection* position_;
    QComboBox* side_;
    // The side the pill takes when "Pill" is picked; starts at the bottom each time the pane is made.
    PillSide lastSide_ = PillSide::bottom;
};

}  // namespace vireko
