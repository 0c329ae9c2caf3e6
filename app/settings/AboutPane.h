// The About pane: who the program is, the update controls, usage sharing, and the links of the build.
#pragma once

#include "app/settings/PaneView.h"
#include "core/model/InfoDictionary.h"

#include <QPushButton>
#include <QUrl>
#include <functional>

namespace vireko {

class UpdateService;

// A clickable row with a symbol, a title and an outward arrow; the whole row responds.
class LinkRow : public QAbstractButton {
    Q_OBJECT
public:
    LinkRow(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString symbol_;
};

class AboutPane : public PaneView {
    Q_OBJECT
public:
    AboutPane(SettingsAdapter& settings, UpdateService& updates, InfoDictionary info = InfoDictionary::main(),
              QWidget* parent = nullptr);
    void refresh() override;

    // Where the links and the feedback mail go; tests look instead.
    std::function<void(const QUrl&)> openURL;
    std::function<void()> sendFeedback;

    QPushButton* checkButton() const { return check_; }
    SettingToggle* autoCheck() const { return autoCheck_; }
    SettingToggle* shareUsage() const { return share_; }
    QList<LinkRow*> links() const { return links_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* copyrightLabel() const { return copyright_; }

private:
    UpdateService& updates_;
    InfoDictionary info_;
    bool updatesUnavailable_;
    QPushButton* check_;
    SettingToggle* autoCheck_;
    SettingToggle* share_ = nullptr;
    QList<LinkRow*> links_;
    QLabel* version_;
    QLabel* copyright_;
};

}  // namespace vireko
