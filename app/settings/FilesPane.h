// The Files pane: which kinds of file become shelf items, extra extensions, and files from the project.
#pragma once

#include "app/settings/PaneView.h"

#include <QLineEdit>
#include <map>

namespace vireko {

class FilesPane : public PaneView {
    Q_OBJECT
public:
    struct KindRow {
        ShelfItemKind kind;
        QString title;
        QString detail;
    };
    // One row per kind in case order; files admitted only by extension have none.
    static const std::vector<KindRow>& kinds();

    explicit FilesPane(SettingsAdapter& settings, QWidget* parent = nullptr);
    void refresh() override;

    SettingToggle* kindRow(ShelfItemKind kind) const { return kindRows_.at(kind); }
    QLineEdit* extrasField() const { return extras_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::map<ShelfItemKind, SettingToggle*> kindRows_;
    QLineEdit* extras_;
    SettingToggle* project_;
};

}  // namespace vireko
