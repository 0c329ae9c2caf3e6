// The main menu's commands as keys on every window of ours: Ctrl+, settings, Ctrl+Q quit, Ctrl+W close.
// There is no global menu bar to hang them on here.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <functional>
#include <vector>

namespace vireko {

class AppShortcuts : public QObject {
    Q_OBJECT
public:
    struct Targets {
        std::function<void()> showPreferences;
        std::function<void()> quit;
    };

    // Watches the key presses of the whole application while it lives.
    explicit AppShortcuts(Targets targets, QObject* parent = nullptr);
    ~AppShortcuts() override;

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
