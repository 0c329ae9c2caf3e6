#include "app/update/UpdateAlert.h"

#include "app/update/AppIcon.h"
#include "app/update/UpdateWindowController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace vireko {

namespace {

// A message box that the user can always close, and whose closing dismisses: a plain one ignores the
// title-bar button and Escape unless one of its buttons is an escape button, and otherwise only hides.
class AlertBox : public QMessageBox {
public:
    explicit AlertBox(std::function<void()> dismiss) : dismiss_(std::move(dismiss)) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (dismiss_) dismiss_();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->matches(QKeySequence::Cancel)) return QMessageBox::keyPressEvent(event);
        event->accept();
        hide();
        if (dismiss_) dismiss_();
    }

private:
    std::function<void()> dismiss_;
};

}  // namespace

UpdateAlert::UpdateAlert(const QString& title, const QString& message, QList<Action> actions,
                         std::function<void()> dismiss)
    : box_(new AlertBox(std::move(dismiss))), actions_(std::move(actions))
{
    box_->setWindowTitle(QStringLiteral("Software Update"));
    box_->setIconPixmap(AppIcon::pixmap(64, box_->devicePixelRatioF()));
    box_->setText(title);
    box_->setInformativeText(message);
    // The title stands out above the message, as alerts show it.
    if (auto* label = box_->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    box_->setWindowModality(Qt::NonModal);
    for (int i = 0; i < actions_.size(); ++i) {
        QPushButton* button = box_->addButton(actions_[i].title, QMessageBox::AcceptRole);
        button->setProperty("actionIndex", i);
        if (i == 0) box_->setDefaultButton(button);
    }
    connect(box_, &QMessageBox::buttonClicked, this,
            [this](QAbstractButton* button) { press(button->property("actionIndex").toInt()); });
}

UpdateAlert::~UpdateAlert()
{
    delete box_;
}

void UpdateAlert::press(int index)
{
    if (index < 0 || index >= actions_.size()) return;
    // The action may close and release this alert; run a copy.
    const auto run = actions_[index].run;
    if (run) run();
}

void UpdateAlert::show(const std::optional<QRect>& near)
{
    box_->adjustSize();
    UpdateWindowController::position(box_, near);
    box_->show();
    box_->raise();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) box_->activateWindow();
}

std::optional<QRect> UpdateAlert::visibleFrame() const
{
    if (!box_->isVisible()) return std::nullopt;
    return box_->frameGeometry();
}

void UpdateAlert::close()
{
    box_->hide();
}

}  // namespace vireko
