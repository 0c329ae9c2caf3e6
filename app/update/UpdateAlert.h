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

    // The first action is the default button.
    UpdateAlert(const QString& title, const QString& message, QList<Action> actions);
    ~UpdateAlert() override;

    void show(const std::optional<QRect>& near);
    std::optional<QRect> visibleFrame() const;
    void close();

    QMessageBox* box() const { return box_; }
    // Presses the button at `index`, as a click does.
    void press(int index);

private:
    QMessageBox* box_;
    QList<Action> actions_;
};

}  // namespace vireko
