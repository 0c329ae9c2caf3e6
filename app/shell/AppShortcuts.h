// The main menu's commands as keys on every window of ours: Ctrl+, settings, Ctrl+Q quit, Ctrl+W close.
// There is no global menu bar to hang them on here.
#pragma once

#include "app/services/MainMenuService.h"

#include <QKeySequence>
#include <QObject>
#include <functional>
#include <vector>

namespace vireko {

class AppShortcuts : public QObject, public MainMenuService {
    Q_OBJECT
public:
    explicit AppShortcuts(QObject* parent = nullptr);
    ~AppShortcuts() override;

    // From here on it watches the key presses of the whole application while it lives.
    void install(MainMenuTargets targets) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QKeyCombination keys;
        std::function<void()> run;
    };
    std::vector<Binding> bindings_;
};

}  // namespace vireko
