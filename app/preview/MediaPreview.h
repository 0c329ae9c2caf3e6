// A video or a sound through the media player: play and pause, a position bar with the time played and the
// whole, the sound off until asked for. Video frames are painted here from the player's own sink; a sound
// shows its symbol and name.
#pragma once

#include "app/preview/PreviewContent.h"

#include <QImage>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoFrame;
class QVideoSink;

namespace vireko {

class MediaPreview final : public PreviewContent {
    Q_OBJECT
public:
    // `name` is the item's own name, shown for a sound.
    MediaPreview(const QUrl& file, const QString& name, PreviewKind kind, QWidget* parent = nullptr);
    ~MediaPreview() override;
    QSize preferredSize() const override;
    PreviewKind kind() const override { return kind_; }
    QMediaPlayer* player() const { return player_; }
    bool isMuted() const;
    const QImage& frame() const { return frame_; }

    // "0:07 / 1:32": the time played and the whole.
    QString timeText() const;

    void togglePlaying();
    void toggleSound();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frameArrived(const QVideoFrame& frame);
    void refreshControls();
    void refreshTime();
    QRect videoArea() const;

    PreviewKind kind_;
    QMediaPlayer* player_;
    QAudioOutput* audio_;
    QVideoSink* sink_ = nullptr;
    QToolButton* play_;
    QToolButton* sound_;
    QSlider* position_;
    QLabel* time_;
    QImage frame_;
    bool seeking_ = false;
};

}  // namespace vireko
