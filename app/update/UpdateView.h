// The offer of a new version: headline, the notes of the versions since the running one, and the buttons.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vireko {

class UpdateController;

class UpdateView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateView(UpdateController* controller, QWidget* parent = nullptr);

    QPushButton* skipButton() const { return skip_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* installButton() const { return install_; }
    // Absent while there are no newer releases; its changelog link only with a changelog address.
    QWidget* notes() const { return notes_; }
    QWidget* changelogLink() const { return changelog_; }
    QLabel* headline() const { return headline_; }

private:
    void refresh();
    void rebuildNotes();

    UpdateController* controller_;
    QLabel* headline_ = nullptr;
    QLabel* running_ = nullptr;
    QVBoxLayout* notesSlot_ = nullptr;
    QWidget* notes_ = nullptr;
    QWidget* changelog_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* later_ = nullptr;
    QPushButton* install_ = nullptr;
};

}  // namespace vireko
