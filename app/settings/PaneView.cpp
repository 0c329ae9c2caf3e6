// The shared frame of a settings pane.
#include "app/settings/PaneView.h"

#include <QVBoxLayout>

namespace vireko {

// Wraps a scrolling form and ties it to the settings: the signals connected in watch() lead to one
// refresh(), which the concrete pane supplies. A pane fills the form with rows first and calls
// watch() last, as that call also does the first refresh.
PaneView::PaneView(SettingsAdapter& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), form_(new PaneForm)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
}

SettingRow* PaneView::row(const QString& title) const
{
    // The search goes through nested widgets too, and the first match wins.
    for (SettingRow* candidate : findChildren<SettingRow*>())
        if (candidate->title() == title) return candidate;
    return nullptr;
}

void PaneView::watch()
{
    auto again = [this] { refresh(); };
    connect(&settings_, &SettingsAdapter::prefsSet, this, again);
    connect(&settings_, &SettingsAdapter::hotkeyErrorChanged, this, again);
    connect(&settings_, &SettingsAdapter::launchAtLoginErrorChanged, this, again);
    connect(&settings_, &SettingsAdapter::displaysChanged, this, again);
    connect(&settings_, &SettingsAdapter::sessionsNoticeChanged, this, again);
    connect(&settings_, &SettingsAdapter::scratchNoticeChanged, this, again);
    refresh();
}

}  // namespace vireko
