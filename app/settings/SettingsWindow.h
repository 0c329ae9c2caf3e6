// The settings window: a sidebar of panes beside the selected pane, one window for the life of the process.
// Closing only hides it, applies the settings the engine holds back, and hands the focus back to the
// application the user came from.
#pragma once

#include "app/platform/AppActivation.h"
#include "app/services/SettingsWindowService.h"
#include "app/services/UpdateService.h"
#include "core/model/InfoDictionary.h"
#include "core/settings/SettingsNavigation.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace vireko {

class AppActivation;
class DesktopSettings;
class PaneView;
class SettingsAdapter;

// One entry of the sidebar: a coloured tile with the pane's symbol, and its title.
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(SettingsPane pane, QWidget* parent = nullptr);
    SettingsPane pane() const { return pane_; }
    QSize sizeHint() const override;
    static QString symbol(SettingsPane pane);
    static QColor tint(SettingsPane pane);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SettingsPane pane_;
};

class SettingsWindow : public QWidget, public SettingsWindowService {
    Q_OBJECT
public:
    static constexpr int contentWidth = 810;
    static constexpr int contentHeight = 660;
    static inline const QString frameKey = QStringLiteral("windowFrame Settings");

    SettingsWindow(SettingsAdapter& settings, UpdateService& updates, AppActivation& activation,
                   InfoDictionary info = InfoDictionary::main());
    ~SettingsWindow() override;

    void show(std::optional<Pane> pane) override;
    // Keeps the frame of the window on screen (outer corner and content size) for the next launch; closing
    // calls it, and so does a quit with the window open.
    void saveFrame() override;

    SettingsNavigation& navigation() { return navigation_; }
    PaneView* paneView() const { return pane_; }
    QList<SidebarRow*> sidebarRows() const { return rows_; }
    QString paneTitle() const { return header_->text(); }
    std::optional<AppActivation::Window> previous() const { return previous_; }

    // The desktop's reduce-motion setting that the previews follow, changes included. The window keeps a
    // watcher of its own, started when first asked for, unless the application hands it its one.
    DesktopSettings* desktopSettings();
    // Hands the window the application's watcher (it must outlive the window, or be replaced first); the
    // previews shown follow it at once.
    void useDesktopSettings(DesktopSettings* desktop) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void buildPane();
    void clearFocusSoon();
    void restoreFrame();

    SettingsAdapter& settings_;
    UpdateService& updates_;
    AppActivation& activation_;
    InfoDictionary info_;
    SettingsNavigation navigation_;
    QList<SidebarRow*> rows_;
    QLabel* header_;
    QWidget* paneArea_;
    PaneView* pane_ = nullptr;
    SettingsPane shownPane_ = SettingsPane::general;
    std::optional<AppActivation::Window> previous_;
    std::unique_ptr<DesktopSettings> ownDesktop_;
    QPointer<DesktopSettings> desktop_;
};

}  // namespace vireko
