/*
 * Answers HTTP requests on a loopback port with canned replies looked up by path. The connection
 * handler hooks each new socket to serve(), which collects bytes until the blank line that ends
 * the headers, records the path and user agent, and writes the reply as its mode demands.
 * Unfinished input stays in a property of its own socket, so parallel connections don't mix.
 */
#include "tests/app/update/LocalServer.h"

#include <QTcpSocket>

namespace vireko::test {

LocalServer::LocalServer()
{
    // Port 0 lets the system pick a free port, so the address is known only through url().
    if (!server_.listen(QHostAddress::LocalHost, 0)) qFatal("the local server cannot listen");
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LocalServer::url(const QByteArray& path) const
{
    return QUrl(
        QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromLatin1(path)));
}

void LocalServer::serve(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // A request can arrive in pieces; the rest comes with a later readyRead.
    if (end < 0) return;
    socket->setProperty("buffer", buffer.mid(end + 4));
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Request request;
    // "GET /feed.json HTTP/1.1" gives "/feed.json"; value() yields an empty path for a malformed
    // line.
    request.path = lines.value(0).split(' ').value(1);
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("user-agent:")) request.userAgent = line.mid(11).trimmed();
    }
    requests_.append(request);

    const Answer answer = answers_.value(request.path, Answer{404, "not here", Mode::whole});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    // The full size even when less is sent, so the client can tell a cut body from a whole one.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    switch (answer.mode) {
        case Mode::whole:
            socket->write(head + answer.body);
            socket->disconnectFromHost();
            break;
        case Mode::truncated:
            socket->write(head + answer.body.left(answer.body.size() / 2));
            socket->flush();
            socket->disconnectFromHost();
            break;
        case Mode::stalled:
            // Headers and a first piece, then nothing: only the client's time-out ends it.
            socket->write(head + answer.body.left(16));
            socket->flush();
            break;
    }
}

}  // namespace vireko::test
