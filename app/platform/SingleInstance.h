// One running Vireko per store: a lock in the support folder decides who runs, and a local socket, named in
// that lock, carries one-line requests ("reopen") from a later launch to the running one.
#pragma once

#include "core/model/Env.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vireko {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    struct Places {
        QString lockPath;    // in the support folder, so two runs on one store always meet
        // In $XDG_RUNTIME_DIR, else the support folder; "@" and a name in the abstract namespace when that
        // path is too long for a socket.
        QString socketPath;
    };
    enum class Role { primary, secondary };
    // The reply to a request line: one line, without its line break.
    using Handler = std::function<QByteArray(const QByteArray& argument)>;

    static constexpr qsizetype maxLine = 4096;

    static Places standardPlaces(const QString& supportDir, const Env::Environment& env);

    explicit SingleInstance(Places places, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens (a socket file left by a run that ended is replaced), or finds that
    // another run holds the lock.
    Role start();
    bool isListening() const;

    // Answers the requests whose first word is `command`; the rest of the line is the argument.
    void handle(const QByteArray& command, Handler handler);

    // Sends one request to the running instance named in the lock and returns its reply, waiting up to
    // `timeoutMs` for it to come up and answer.
    static std::optional<QByteArray> request(const Places& places, const QByteArray& line, int timeoutMs = 5000);
    static std::optional<QByteArray> requestSocket(const QString& socketPath, const QByteArray& line, int timeoutMs);

private:
    void accept();
    void serve(QLocalSocket* socket);

    Places places_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    std::map<QByteArray, Handler> handlers_;
};

}  // namespace vireko
