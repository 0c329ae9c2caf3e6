// Pictures of pages, text and clips for the item thumbnails, drawn by the page thumbnail helper process: the
// first lines of a text file on a light page, an HTML page rendered offscreen in the closed web engine, a
// frame from a tenth into a video.
#pragma once

#include "core/preview/PreviewKind.h"

#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;
class QWebEngineView;

namespace vireko {

class ClosedWebGuard;

// The first lines of a text, Markdown or code file (monospaced for code and data) on a light 4:3 page
// `side` pixels wide; a null image when the file cannot be read or holds binary data.
QImage drawTextPage(const QString& path, PreviewKind kind, int side);

// One picture of an HTML page: taken once it has loaded and drawn, or when `limitMs` has passed since the
// start, whichever comes first. `finished` is emitted once; its image is null when the page failed.
class HtmlSnapshot final : public QObject {
    Q_OBJECT
public:
    // The page is laid out at a desktop window's width and scaled to `side` on its longer side.
    static constexpr QSize viewport{1024, 768};

    HtmlSnapshot(const QUrl& page, int side, int limitMs = 3000, QObject* parent = nullptr);
    ~HtmlSnapshot() override;
    void start();
    // Requests the guard turned away.
    int blocked() const;

Q_SIGNALS:
    void finished(const QImage& image);

private:
    void poll();
    void finish(QImage image);

    QUrl page_;
    int side_;
    int limitMs_;
    QWebEngineView* view_ = nullptr;
    ClosedWebGuard* guard_ = nullptr;
    QTimer limit_;
    QTimer settle_;
    QImage last_;
    int alike_ = 0;
    bool done_ = false;
};

// One frame of a video, from a tenth of its length in, scaled to `side` on its longer side. `finished` is
// emitted once; its image is null when the clip cannot be played.
class VideoSnapshot final : public QObject {
    Q_OBJECT
public:
    VideoSnapshot(const QUrl& clip, int side, QObject* parent = nullptr);
    void start();

Q_SIGNALS:
    void finished(const QImage& image);

private:
    void frameArrived(const QVideoFrame& frame);
    void finish(QImage image);

    QUrl clip_;
    int side_;
    QMediaPlayer* player_;
    QVideoSink* sink_;
    qint64 targetMs_ = -1;
    bool done_ = false;
};

}  // namespace vireko
