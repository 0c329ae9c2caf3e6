/*
 * Plays a video or a sound behind a row of controls. The player's signals drive the slider, the
 * time and the play button, while video frames arrive through a sink, are kept as an image and
 * painted by the widget. The player can be replaced after a failure, but the sink, the audio
 * output and the controls live as long as the widget and are handed to each new player. Whether
 * anything has played yet decides if a failure is retried, ignored or reported.
 */
#include "app/preview/MediaPreview.h"

#include "app/canvas/Icons.h"
#include "app/preview/NameLabel.h"

#include <QAudioOutput>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <limits>

namespace vireko {

namespace {

constexpr int controlsHeight = 36;
constexpr int symbolSide = 56;

// Minutes and seconds, with hours when there are any.
QString clock(qint64 ms)
{
    // A negative time counts as zero. 3725000 ms is 3725 s, so 1 hour, 62 % 60 = 2 minutes and 5
    // seconds: "1:02:05".
    const qint64 total = std::max<qint64>(ms, 0) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

}  // namespace

MediaPreview::MediaPreview(const QUrl& file, const QString& name, PreviewKind kind, QWidget* parent)
    : PreviewContent(parent),
      kind_(kind),
      file_(file),
      audio_(new QAudioOutput(this)),
      play_(new QToolButton(this)),
      sound_(new QToolButton(this)),
      position_(new QSlider(Qt::Horizontal, this)),
      time_(new QLabel(this))
{
    setObjectName(QStringLiteral("media"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 4);
    layout->addStretch(1);
    if (kind == PreviewKind::audio) {
        auto* symbol = new QLabel(this);
        symbol->setObjectName(QStringLiteral("symbol"));
        symbol->setAlignment(Qt::AlignCenter);
        const double ratio = devicePixelRatioF();
        const QImage glyph =
            Icons::render(QStringLiteral(":/items/icons/waveform.svg"), QSizeF(symbolSide, symbolSide),
                          palette().color(QPalette::WindowText), ratio);
        symbol->setPixmap(QPixmap::fromImage(glyph));
        auto* title = new NameLabel(this);
        title->setObjectName(QStringLiteral("name"));
        title->setAlignment(Qt::AlignCenter);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setName(name);
        layout->addWidget(symbol);
        layout->addSpacing(8);
        layout->addWidget(title);
        layout->addStretch(1);
    }
    auto* controls = new QHBoxLayout;
    play_->setObjectName(QStringLiteral("play"));
    sound_->setObjectName(QStringLiteral("sound"));
    position_->setObjectName(QStringLiteral("position"));
    for (QToolButton* button : {play_, sound_}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    position_->setFocusPolicy(Qt::NoFocus);
    time_->setObjectName(QStringLiteral("time"));
    // Digits of one width, so the time does not jitter as it counts.
    time_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    controls->addWidget(play_);
    controls->addWidget(position_, 1);
    controls->addWidget(time_);
    controls->addWidget(sound_);
    layout->addLayout(controls);

    // The sound stays off until the user turns it on.
    audio_->setMuted(true);
    if (kind == PreviewKind::video) {
        sink_ = new QVideoSink(this);
        connect(sink_, &QVideoSink::videoFrameChanged, this, &MediaPreview::frameArrived);
    }
    connect(play_, &QToolButton::clicked, this, &MediaPreview::togglePlaying);
    connect(sound_, &QToolButton::clicked, this, &MediaPreview::toggleSound);
    // While the handle is held, position updates leave the slider alone, or playback would pull it
    // away from the user; the seek happens once, on release.
    connect(position_, &QSlider::sliderPressed, this, [this] { seeking_ = true; });
    connect(position_, &QSlider::sliderReleased, this, [this] {
        seeking_ = false;
        player_->setPosition(position_->value());
    });
    // Comes after the sink and the controls, which it connects, and before the two refreshes,
    // which read from the player.
    startPlayer();
    refreshControls();
    refreshTime();
}

MediaPreview::Next MediaPreview::afterFailure(bool played, int attempts)
{
    // The attempts include the one that just failed: with three allowed, the first and second
    // failures retry and the third falls back.
    if (played) return Next::keep;
    return attempts < maxAttempts ? Next::retry : Next::fallBack;
}

// Runs from the constructor and again for each retry. The audio output is reused, so a sound the
// user has turned on stays on with the new player.
void MediaPreview::startPlayer()
{
    ++attempts_;
    player_ = new QMediaPlayer(this);
    player_->setAudioOutput(audio_);
    if (sink_) player_->setVideoSink(sink_);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &MediaPreview::refreshControls);
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        // The slider counts in int and the player in 64 bits, so a longer duration is held at the
        // largest int instead of wrapping to a negative range.
        position_->setRange(0, int(std::min<qint64>(duration, std::numeric_limits<int>::max())));
        refreshTime();
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        // Nothing listens to the slider's value changes, so moving it here does not seek the
        // player in turn.
        if (!seeking_) position_->setValue(int(std::min<qint64>(position, std::numeric_limits<int>::max())));
        // A sound has played once its position moved.
        if (position > 0) played_ = true;
        refreshTime();
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError) playerFailed();
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) playerFailed();
    });
    player_->setSource(file_);
    player_->play();
}

void MediaPreview::playerFailed()
{
    // One failure is reported through the error and the status both: the first one decides.
    QMediaPlayer* failing = player_;
    // Cuts every signal from this player to the widget, so a second report of the same failure
    // cannot use up another attempt.
    failing->disconnect(this);
    switch (afterFailure(played_, attempts_)) {
        case Next::keep:
            // What has shown stays; the player is done.
            refreshControls();
            return;
        case Next::retry:
            // A new pipeline, once the failing one has returned from its signal.
            QTimer::singleShot(0, this, [this, failing] {
                // The timer belongs to the widget and does not fire once that is gone; this check
                // skips the restart if the player has changed in the meantime.
                if (player_ != failing) return;
                failing->stop();
                // The sink is let go before startPlayer() gives it to the next player.
                failing->setVideoSink(nullptr);
                failing->deleteLater();
                startPlayer();
            });
            return;
        case Next::fallBack:
            Q_EMIT failed();
            return;
    }
}

MediaPreview::~MediaPreview()
{
    // Stopped before the sink and the output go, so no frame arrives half-destroyed; a player that failed
    // and waits for its deletion too.
    for (QMediaPlayer* player : findChildren<QMediaPlayer*>(Qt::FindDirectChildrenOnly)) {
        player->stop();
        player->setVideoSink(nullptr);
    }
}

bool MediaPreview::isMuted() const
{
    return audio_->isMuted();
}

void MediaPreview::togglePlaying()
{
    // Paused and stopped are treated alike: both start playing.
    if (player_->playbackState() == QMediaPlayer::PlayingState)
        player_->pause();
    else
        player_->play();
}

void MediaPreview::toggleSound()
{
    audio_->setMuted(!audio_->isMuted());
    // No signal of the audio output is connected, so the button's text has to be refreshed here.
    refreshControls();
}

void MediaPreview::refreshControls()
{
    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
    play_->setText(playing ? QStringLiteral("❚❚") : QStringLiteral("▶"));
    play_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    sound_->setText(audio_->isMuted() ? QStringLiteral("Sound Off") : QStringLiteral("Sound On"));
}

QString MediaPreview::timeText() const
{
    return clock(player_->position()) + QStringLiteral(" / ") + clock(player_->duration());
}

void MediaPreview::refreshTime()
{
    time_->setText(timeText());
}

void MediaPreview::frameArrived(const QVideoFrame& frame)
{
    const QImage image = frame.toImage();
    if (image.isNull()) return;
    // True for the first frame and whenever the size changes, so the owner is told of a new
    // preferred size then and not for every frame.
    const bool sized = frame_.isNull() || frame_.size() != image.size();
    frame_ = image;
    played_ = true;
    if (sized) Q_EMIT preferredSizeChanged();
    update(videoArea());
}

QRect MediaPreview::videoArea() const
{
    // The strip at the bottom is left to the controls; frames are painted, and repaints asked for,
    // only above it.
    return QRect(0, 0, width(), height() - controlsHeight);
}

QSize MediaPreview::preferredSize() const
{
    if (kind_ == PreviewKind::audio) return {480, 200};
    if (frame_.isNull()) return {720, 405 + controlsHeight};
    // Each side is raised on its own: a 200 x 400 clip asks for 320 x 400, plus 36 for the
    // controls.
    return frame_.size().expandedTo(QSize(320, 180)) + QSize(0, controlsHeight);
}

void MediaPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (kind_ == PreviewKind::audio) return;
    // Black shows until the first frame, and afterwards as bars where the shapes differ.
    p.fillRect(videoArea(), Qt::black);
    if (frame_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Enlarged as well as reduced: a video fills its area.
    const QSizeF size = QSizeF(frame_.size()).scaled(QSizeF(videoArea().size()), Qt::KeepAspectRatio);
    // As a QRectF the area has an exact centre; QRect would round it to a whole pixel. A 640 x 480
    // frame in 720 x 405 is drawn 540 x 405, starting at x = 360 - 270 = 90.
    const QRectF area(videoArea());
    p.drawImage(QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                       size.width(), size.height()),
                frame_);
}

}  // namespace vireko
