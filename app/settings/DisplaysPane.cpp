// The Displays pane.
#include "app/settings/DisplaysPane.h"

#include "app/settings/ShelfPreview.h"

#include "core/settings/PaneRules.h"

#include <QFontDatabase>
#include <algorithm>

namespace vireko {

DisplaysPane::DisplaysPane(SettingsAdapter& settings, QWidget* parent) : PaneView(settings, parent)
{
    displays_ = form_->section(QStringLiteral("Displays"));
    empty_ = secondaryLabel(QStringLiteral("No displays found."), 13);
    empty_->setContentsMargins(12, 11, 12, 11);
    displays_->add(empty_);

    FormSection* styleSection = form_->section(QStringLiteral("Style"));
    style_ =
        new SegmentedPicker(QStringLiteral("Shelf style"), {QStringLiteral("Notch"), QStringLiteral("Pill")});
    preview_ = new ShelfPreview(ShelfPreview::Scene::style);
    styleSection->add(new PreviewedRow(QStringLiteral("Shelf style"),
                                       QStringLiteral("How the shelf looks on this display."), style_,
                                       preview_));

    position_ = form_->section(QStringLiteral("Position"));
    QStringList sides;
    // The menu lists the sides in the order of allPillSides, so a menu index is also an index into
    // that array. The handler for side_ and refresh() both rely on this; sorting or filtering the
    // names here would store the wrong side.
    for (PillSide side : allPillSides) {
        QString name = rawValue(side);
        name[0] = name[0].toUpper();
        sides << name;
    }
    side_ = menuPicker(QStringLiteral("Pill position"), sides);
    position_->add(new SettingRow(QStringLiteral("Pill position"), std::nullopt, side_));

    // Segment 0 is the notch and 1 the pill, the same numbering refresh() uses. The notch carries
    // no side, so the pill takes lastSide_: after a side is picked from the menu, going to the
    // notch and back gives that side again.
    connect(style_, &SegmentedPicker::activated, this, [this](int index) {
        const DisplayStyleChoice style =
            index == 1 ? DisplayStyleChoice::pill(lastSide_) : DisplayStyleChoice::notch();
        // The style decides whether the Position section shows, hence the revealing kind of edit;
        // a change of side below leaves the sections as they are and uses the plain one.
        revealingEdit([style](Preferences& p) { p.displayStyle = style; });
    });
    connect(side_, &QComboBox::activated, this, [this](int index) {
        lastSide_ = allPillSides[std::size_t(index)];
        const DisplayStyleChoice style = DisplayStyleChoice::pill(lastSide_);
        edit([style](Preferences& p) { p.displayStyle = style; });
    });
    watch();
}

// The cast holds because refresh() gives each of these rows a label as its control. A row with
// another kind of control must not go into rows_.
QList<std::pair<QString, QString>> DisplaysPane::displayRows() const
{
    QList<std::pair<QString, QString>> rows;
    for (SettingRow* row : rows_)
        rows << std::pair{row->title(), static_cast<QLabel*>(row->control())->text()};
    return rows;
}

void DisplaysPane::refresh()
{
    const std::vector<DisplayInfo>& displays = settings_.settings().displays();
    // Rows are rebuilt only when the list of displays differs from the one last shown, so a change
    // of some preference leaves them in place.
    if (displays != shown_) {
        shown_ = displays;
        // The rows are deleted here, so the list must be cleared before anything walks it again.
        for (SettingRow* row : rows_)
            delete row;
        rows_.clear();
        for (const DisplayInfo& display : displays) {
            auto* size = secondaryLabel(PaneRules::sizeText(display), 12);
            QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            digits.setPixelSize(12);
            size->setFont(digits);
            rows_.push_back(displays_->add(new SettingRow(display.name, std::nullopt, size)));
        }
    }
    empty_->setVisible(displays.empty());

    const DisplayStyleChoice style = settings_.prefs().displayStyle;
    showChoice(style_, style.isPill() ? 1 : 0);
    preview_->setPreferences(settings_.prefs());
    reveal_.setShown(position_, style.isPill());
    // Only a pill has a side; with the notch the menu keeps its last choice, out of sight.
    if (auto side = style.pillSide())
        showChoice(side_,
                   int(std::find(allPillSides.begin(), allPillSides.end(), *side) - allPillSides.begin()));
}

}  // namespace vireko
