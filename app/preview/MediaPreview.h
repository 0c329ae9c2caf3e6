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

    // What follows a failure of the player. GStreamer links a clip's decoder to its output while data
    // already flows, and now and then that race ends the pipeline with a stream error although the file
    // is sound: a failure before anything showed is tried again on a new pipeline, and only a file that
    // fails every time turns into the fallback. Once a frame or a sound has played, what showed stays.
    enum class Next { retry, fallBack, keep };
    static constexpr int maxAttempts = 3;
    static Next afterFailure(bool played, int attempts);
    int attempts() const { return attempts_; }

    void togglePlaying();
    void toggleSound();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startPlayer();
    void playerFailed();
    void frameArrived(const QVideoFrame& frame);
    void refreshControls();
    void refreshTime();
    QRect videoArea() const;

    PreviewKind kind_;
    QUrl file_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_;
    QVideoSink* sink_ = nullptr;
    QToolButton* play_;
    QToolButton* sound_;
    QSlider* position_;
    QLabel* time_;
    QImage frame_;
    bool seeking_ = false;
    bool played_ = false;
    int attempts_ = 0;
};

}  // namespace vireko
