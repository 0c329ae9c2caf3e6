// The two key recorders: the shelf's shortcut (a key with modifiers) and the compare key (one plain key).
// While one records, every key press of the application goes to it and nowhere else.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

namespace vireko {

class SettingsAdapter;

class KeyRecorder : public QWidget {
    Q_OBJECT
public:
    enum class Kind { shortcut, compareKey };

    KeyRecorder(Kind kind, SettingsAdapter& settings, QWidget* parent = nullptr);
    ~KeyRecorder() override;

    bool recording() const { return recording_; }
    void toggleRecording();
    void startRecording();
    void stopRecording();

    QPushButton* button() const { return button_; }
    QPushButton* resetButton() const { return reset_; }

    // The refusal sound; tests count it.
    std::function<void()> beep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void handle(class QKeyEvent* event);

    Kind kind_;
    SettingsAdapter& settings_;
    QPushButton* reset_;
    QPushButton* button_;
    bool recording_ = false;
};

}  // namespace vireko
