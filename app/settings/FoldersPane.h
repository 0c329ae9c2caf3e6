// The Folders pane: the agent's session and scratchpad folders with a live status, and the watched folders.
#pragma once

#include "app/settings/PaneView.h"
#include "core/settings/PaneRules.h"

#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <functional>

class QPushButton;
class QToolButton;

class QThreadPool;

namespace vireko {

// One of the agent's folders: its path with a status dot and text, "Use Default" while overridden, "Change…".
class FolderRow : public SettingRow {
    Q_OBJECT
public:
    FolderRow(const QString& title, QWidget* parent = nullptr);

    // Shows a folder; a different one restarts the status checks (the last status stays until the next).
    void setFolder(const QString& path, bool overridden);
    QString path() const { return path_; }
    const std::optional<PaneRules::FolderStatus>& status() const { return status_; }
    QPushButton* changeButton() const { return change_; }
    QLabel* statusLabel() const { return statusText_; }
    ElidedLabel* pathLabel() const { return text_; }
    QPushButton* resetButton() const { return reset_; }
    // The check runs off the GUI thread, once on showing, on a new folder and every 60 s while shown. At
    // most one runs at a time: on a slow disk a check asked for meanwhile is dropped, unless the folder
    // changed, whose check then starts when the running one ends.
    void check();
    bool checking() const { return running_; }
    // Whether the 60 s checks are scheduled; never while the row is hidden.
    bool checksScheduled() const { return timer_.isActive(); }
    // Whether a folder can be listed; replaceable because a test running as root can open any folder.
    PaneRules::ListTest listable = PaneRules::canList;
    // The whole check of a folder, run off the GUI thread; none checks with `listable`. Tests put a slow
    // disk in its place.
    std::function<PaneRules::FolderStatus(const QString& path)> statusCheck;
    // Where the checks run: threads of their own, so that a disk that does not answer holds up nothing
    // but other checks (Qt's painting shares the global pool).
    static QThreadPool& checks();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showStatus();

    QString path_;
    std::optional<PaneRules::FolderStatus> status_;
    quint64 generation_ = 0;  // the folder shown; a new one counts up
    quint64 checkedGeneration_ = 0;  // the folder the running check is for
    bool running_ = false;
    bool again_ = false;
    QLabel* dot_;
    ElidedLabel* text_;
    QLabel* statusText_;
    QPushButton* reset_;
    QPushButton* change_;
    QTimer timer_;
};

class FoldersPane : public PaneView {
    Q_OBJECT
public:
    using Chooser =
        std::function<std::optional<QString>(const QString& prompt, const std::optional<QString>& message,
                                             const std::optional<QString>& start, bool showHidden)>;

    explicit FoldersPane(SettingsAdapter& settings, Env::Environment env = Env::process(),
                         QWidget* parent = nullptr);
    void refresh() override;

    // The folder dialog; tests answer in its place.
    Chooser choose;

    FolderRow* sessions() const { return sessions_; }
    FolderRow* scratch() const { return scratch_; }
    QLabel* sessionsNotice() const { return sessionsNotice_; }
    QLabel* scratchNotice() const { return scratchNotice_; }
    QListWidget* list() const { return list_; }
    QLabel* emptyNote() const { return empty_; }
    QToolButton* addButton() const { return add_; }
    QToolButton* removeButton() const { return remove_; }
    std::optional<QString> selection() const { return selection_; }

    void addFolder();
    void removeSelected();

private:
    void updateRemove();

    Env::Environment env_;
    FolderRow* sessions_;
    QLabel* sessionsNotice_;
    FolderRow* scratch_;
    QLabel* scratchNotice_;
    QListWidget* list_;
    QLabel* empty_;
    QToolButton* add_;
    QToolButton* remove_;
    std::optional<QString> selection_;
    QStringList shown_;
};

}  // namespace vireko
