// A small HTTP server on 127.0.0.1 for the updater tests: fixed answers per path, and answers that stop
// half-way or never finish.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace vireko::test {

class LocalServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { whole, truncated, stalled };
    struct Answer {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::whole;
    };
    struct Request {
        QByteArray path;
        QByteArray userAgent;
    };

    LocalServer();

    QUrl url(const QByteArray& path) const;
    void answer(const QByteArray& path, Answer answer) { answers_.insert(path, std::move(answer)); }
    const QList<Request>& requests() const { return requests_; }
    int connections() const { return connections_; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QByteArray, Answer> answers_;
    QList<Request> requests_;
    int connections_ = 0;
};

}  // namespace vireko::test
