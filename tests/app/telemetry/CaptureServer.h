// A stand-in for the capture endpoint on 127.0.0.1: records every POST and answers with the status given
// for its event, or holds the answer until the test releases it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace vireko::test {

class CaptureServer : public QObject {
    Q_OBJECT
public:
    struct Post {
        QByteArray path;
        QByteArray event;
        QByteArray body;
        QHash<QByteArray, QByteArray> headers;  // lower-case names
    };

    CaptureServer();

    QUrl host() const;
    // The status for posts of `event` ("app_launched", …); 200 unless set; 0 holds the answer.
    void answer(const QByteArray& event, int status) { statuses_.insert(event, status); }
    // Answers every held post with `status`.
    void release(int status);

    const QList<Post>& posts() const { return posts_; }
    QList<QByteArray> events() const;
    int connections() const { return connections_; }

private:
    void read(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QByteArray, int> statuses_;
    QList<Post> posts_;
    QList<QPointer<QTcpSocket>> held_;
    int connections_ = 0;
};

}  // namespace vireko::test
