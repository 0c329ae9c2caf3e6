// One running Vireko per store.
#include "app/platform/SingleInstance.h"

#include "core/model/Hex.h"
#include "core/model/Log.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace vireko {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// An address that starts with this is a name in Linux's abstract socket namespace, which leaves no file
// behind and is never too long; only the peer's user, checked on both ends, keeps others out of it.
constexpr QLatin1Char abstractMark('@');
// What fits in sockaddr_un's path with its terminating zero.
constexpr qsizetype maxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

bool isAbstract(const QString& address)
{
    return address.startsWith(abstractMark);
}

// Only a process of our own user may talk to us, and we only to one of ours.
bool peerIsUs(const QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

}  // namespace

SingleInstance::Places SingleInstance::standardPlaces(const QString& supportDir, const Env::Environment& env)
{
    // Named after the store, so that runs on two stores never take each other's socket.
    const QString name = QStringLiteral("vireko-") + Hex::sha256(QDir::cleanPath(supportDir).toUtf8()).left(16) +
                         QStringLiteral(".sock");
    QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.startsWith(QLatin1Char('/')) || !QFileInfo(runtime).isDir()) runtime = supportDir;
    QString socket = QDir(runtime).filePath(name);
    // A long home puts the socket's path beyond what a socket address holds.
    if (QFile::encodeName(socket).size() > maxSocketPath)
        socket = abstractMark + QStringLiteral("/vireko-") + QString::number(getuid()) + QLatin1Char('/') + name;
    return {QDir(supportDir).filePath(QStringLiteral("instance.lock")), socket};
}

SingleInstance::SingleInstance(Places places, QObject* parent) : QObject(parent), places_(std::move(places)) {}

SingleInstance::~SingleInstance()
{
    if (server_) server_->close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Role SingleInstance::start()
{
    QDir().mkpath(QFileInfo(places_.lockPath).absolutePath());
    lockFd_ = ::open(QFile::encodeName(places_.lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        // Without a lock nothing tells two runs apart; refuse rather than share the store.
        Log::write(Log::Category::app, Log::Level::error, QStringLiteral("Cannot open %1: %2"),
                   {Log::priv(places_.lockPath), Log::pub(systemError())});
        return Role::secondary;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return Role::secondary;
    }
    // We hold the lock: what it names, and a socket file still there, were left by a run that has ended.
    if (::ftruncate(lockFd_, 0) != 0)
        Log::write(Log::Category::app, Log::Level::error, QStringLiteral("Cannot clear %1: %2"),
                   {Log::priv(places_.lockPath), Log::pub(systemError())});
    const bool abstract = isAbstract(places_.socketPath);
    if (!abstract) QLocalServer::removeServer(places_.socketPath);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(abstract ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (!server_->listen(abstract ? places_.socketPath.mid(1) : places_.socketPath)) {
        // Still the one instance; only later launches cannot reach us.
        Log::write(Log::Category::app, Log::Level::error, QStringLiteral("Cannot listen on %1: %2"),
                   {Log::priv(places_.socketPath), Log::pub(server_->errorString())});
        server_.reset();
        return Role::primary;
    }
    const QByteArray path = QFile::encodeName(places_.socketPath) + '\n';
    if (::pwrite(lockFd_, path.constData(), path.size(), 0) != path.size())
        Log::write(Log::Category::app, Log::Level::error, QStringLiteral("Cannot write %1: %2"),
                   {Log::priv(places_.lockPath), Log::pub(systemError())});
    return Role::primary;
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

void SingleInstance::handle(const QByteArray& command, Handler handler)
{
    handlers_[command] = std::move(handler);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsUs(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        if (socket->bytesAvailable() > 0) serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxLine) socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxLine + 1).trimmed();
    const qsizetype space = line.indexOf(' ');
    const QByteArray command = space < 0 ? line : line.left(space);
    const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
    const auto found = handlers_.find(command);
    const QByteArray reply = found == handlers_.end() ? QByteArray("error unknown request") : found->second(argument);
    socket->write(reply + '\n');
    socket->flush();
    socket->disconnectFromServer();
}

std::optional<QByteArray> SingleInstance::requestSocket(const QString& socketPath, const QByteArray& line,
                                                        int timeoutMs)
{
    QLocalSocket socket;
    const bool abstract = isAbstract(socketPath);
    if (abstract) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(abstract ? socketPath.mid(1) : socketPath);
    if (!socket.waitForConnected(timeoutMs)) return std::nullopt;
    // Any user may take a name in the abstract namespace: ours answers only when it is one of our own.
    if (abstract && !peerIsUs(&socket)) return std::nullopt;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
    QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return socket.canReadLine() ? std::optional(socket.readLine().trimmed()) : std::nullopt;
    }
    return socket.readLine().trimmed();
}

std::optional<QByteArray> SingleInstance::request(const Places& places, const QByteArray& line, int timeoutMs)
{
    // The running instance may have taken the lock but not be listening yet.
    QDeadlineTimer deadline(timeoutMs);
    do {
        QFile lock(places.lockPath);
        QString socketPath;
        if (lock.open(QIODevice::ReadOnly)) socketPath = QFile::decodeName(lock.readLine().trimmed());
        if (!socketPath.isEmpty()) {
            if (auto reply = requestSocket(socketPath, line, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
                return reply;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

}  // namespace vireko
