// Checking, downloading, ready to install and installing: a status line, a progress bar and one button.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vireko {

class UpdateController;

class UpdateStatusView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateStatusView(UpdateController* controller, QWidget* parent = nullptr);

    QLabel* status() const { return status_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* installButton() const { return install_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void refresh();

    UpdateController* controller_;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* install_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace vireko
