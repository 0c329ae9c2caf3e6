// The updater's small alert: a title, a message and its buttons, shown without blocking and placed where
// the update window was.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QMessageBox;

namespace vireko {

class UpdateAlert : public QObject {
    Q_OBJECT
public:
    struct Action {
        QString title;
        std::function<void()> run;
    };

    // The first action is the default button. Closing the alert by its title-bar button or Escape runs
    // `dismiss`, whatever buttons it has.
    UpdateAlert(const QString& title, const QString& message, QList<Action> actions,
                std::function<void()> dismiss);
    ~UpdateAlert() override;

    void show(const std::optional<QRect>& near);
    std::optional<QRect> visibleFrame() const;
    // Hides the alert without dismissing anything (the controller closing it).
    void close();

    QMessageBox* box() const { return box_; }
    // Presses the button at `index`, as a click does.
    void press(int index);

private:
    QMessageBox* box_;
    QList<Action> actions_;
};

}  // namespace vireko
