// A video or a sound through the media player: play and pause, a position bar, the sound off until asked for.
// Video frames are painted here from the player's own sink.
#pragma once

#include "app/preview/PreviewContent.h"

#include <QImage>

class QAudioOutput;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoFrame;
class QVideoSink;

namespace vireko {

class MediaPreview final : public PreviewContent {
    Q_OBJECT
public:
    MediaPreview(const QUrl& file, PreviewKind kind, QWidget* parent = nullptr);
    ~MediaPreview() override;
    QSize preferredSize() const override;
    PreviewKind kind() const override { return kind_; }
    QMediaPlayer* player() const { return player_; }
    bool isMuted() const;
    const QImage& frame() const { return frame_; }

    void togglePlaying();
    void toggleSound();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frameArrived(const QVideoFrame& frame);
    void refreshControls();
    QRect videoArea() const;

    PreviewKind kind_;
    QMediaPlayer* player_;
    QAudioOutput* audio_;
    QVideoSink* sink_ = nullptr;
    QToolButton* play_;
    QToolButton* sound_;
    QSlider* position_;
    QImage frame_;
    bool seeking_ = false;
};

}  // namespace vireko
