/*
 * Runs a small HTTP server on the event loop of the thread that creates it. Bytes from a
 * connection gather in read() until a whole request is there; it is then parsed, recorded in
 * posts_, and either answered through respond() or parked in held_ until release() is called. An
 * answer also closes the connection, so each one serves a single request.
 */
#include "tests/app/telemetry/CaptureServer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vireko::test {

namespace {

void respond(QTcpSocket* socket, int status)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) +
                  " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

}  // namespace

CaptureServer::CaptureServer()
{
    if (!server_.listen(QHostAddress::LocalHost, 0)) qFatal("the capture server cannot listen");
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    });
}

QUrl CaptureServer::host() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()));
}

QList<QByteArray> CaptureServer::events() const
{
    QList<QByteArray> events;
    for (const Post& post : posts_)
        events.append(post.event);
    return events;
}

void CaptureServer::release(int status)
{
    // Emptying held_ first means no socket is answered twice. A client that hung up has deleted
    // its socket, which leaves a null pointer to skip.
    const auto held = std::exchange(held_, {});
    for (const QPointer<QTcpSocket>& socket : held)
        if (socket) respond(socket, status);
}

void CaptureServer::read(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    Post post;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    post.path = lines.value(0).split(' ').value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            post.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing header gives 0, so the post is recorded with an empty body. With the blank line at
    // 120 and a length of 200, the buffer must reach 324 bytes.
    const qsizetype length = post.headers.value("content-length").toLongLong();
    if (buffer.size() - end - 4 < length) return;  // the body is still arriving
    post.body = buffer.mid(end + 4, length);
    // Without this, more bytes on a held socket would record the same post again.
    socket->setProperty("buffer", QByteArray());
    post.event =
        QJsonDocument::fromJson(post.body).object().value(QStringLiteral("event")).toString().toUtf8();
    posts_.append(post);
    const int status = statuses_.value(post.event, 200);
    if (status == 0)
        held_.append(socket);
    else
        respond(socket, status);
}

}  // namespace vireko::test
