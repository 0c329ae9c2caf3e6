// What every settings pane shares: its scrolling form, the settings it edits, and one refresh that shows
// the stored values whenever the settings object publishes anything.
#pragma once

#include "app/settings/RowReveal.h"
#include "app/settings/SettingsWidgets.h"
#include "core/model/Env.h"

#include <QWidget>

namespace vireko {

class SettingsAdapter;

class PaneView : public QWidget {
    Q_OBJECT
public:
    PaneView(SettingsAdapter& settings, QWidget* parent = nullptr);

    PaneForm* form() const { return form_; }
    SettingsAdapter& settings() const { return settings_; }
    // The row of that title, wherever it is; tests and pictures find rows by what the user reads.
    SettingRow* row(const QString& title) const;

    // Shows the current preferences: values, details and which rows are there.
    virtual void refresh() = 0;
    // How rows come and go while the pane is on screen.
    RowReveal& reveal() { return reveal_; }

protected:
    // Called by each pane's constructor once its rows exist.
    void watch();
    // Stores an edited copy of the preferences.
    template <typename Edit>
    void edit(Edit&& change);
    // The same, for a control whose write brings rows in and out with the reveal animation.
    template <typename Edit>
    void revealingEdit(Edit&& change)
    {
        RowReveal::Revealing scope(reveal_);
        edit(std::forward<Edit>(change));
    }

    SettingsAdapter& settings_;
    PaneForm* form_;
    RowReveal reveal_;
};

}  // namespace vireko

#include "app/settings/SettingsAdapter.h"

template <typename Edit>
void vireko::PaneView::edit(Edit&& change)
{
    settings_.settings().edit(std::forward<Edit>(change));
}
