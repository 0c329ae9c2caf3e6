// The welcome window's steps, each a row on a rounded section: try the shelf (its symbol turns into a check
// once a shelf opened), open at login, and, with telemetry configured, whether to share usage counts; the
// settings hint below. The window moves their changes with its own animations.
#pragma once

#include "app/shell/WelcomeWindow.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace vireko {

class WelcomeSwitch;
class WelcomeSymbol;

class WelcomeSteps : public QWidget {
public:
    WelcomeSteps(WelcomeWindow::Hooks hooks, QWidget* parent);

    // Reads the settings again: the first step's place, the login switch.
    void refresh();
    // A shelf opened: the first step's symbol starts its turn into a check. False when it had already.
    bool markTried();
    // The turn of the first step's symbol, 0 … 1 (a spring may overshoot).
    void setTryProgress(double progress);
    // The share answer coming in over the buttons, 0 … 1; `moving` false once the change has come to rest.
    void setAnswerProgress(double shown, bool moving);

    bool triedShelf() const { return triedShelf_; }
    std::optional<bool> shareAnswer() const { return shareAnswer_; }

    // Stores the answer to the share question; false when it was answered already (or cannot be stored).
    bool storeAnswer(bool share);
    // The share buttons give way to the answer, which starts out unseen (setAnswerProgress brings it in).
    void showAnswer(bool share);

    // A share button was clicked; the window answers with storeAnswer and showAnswer.
    std::function<void(bool share)> onAnswer;

private:
    WelcomeWindow::Hooks hooks_;
    bool triedShelf_ = false;
    std::optional<bool> shareAnswer_;

    WelcomeSymbol* trySymbol_ = nullptr;
    QLabel* tryTitle_ = nullptr;
    WelcomeSwitch* login_ = nullptr;
    QWidget* shareButtons_ = nullptr;
    QLabel* shareResult_ = nullptr;
    QPointer<QWidget> buttonsGhost_;
};

}  // namespace vireko
