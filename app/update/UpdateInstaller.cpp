/*
 * Runs the updater's HTTP transfers and passes archives on to UpdateStage and InstallScript. Both
 * transfers go through get(), and judge() sorts the finished reply before its bytes are used.
 * fetch() and download() return at once and report through `done`, while stage() and install()
 * block their caller. Their file work shares setup_.workDir. A step that fails yields an
 * UpdateFailure rather than throwing.
 */
#include "app/update/UpdateInstaller.h"

#include "core/update/InstallScript.h"
#include "core/update/UpdateStage.h"

#include <QFile>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

enum class Outcome { transport, status, ok };

// A reply with an HTTP status is judged by the status alone; Qt also flags 4xx and 5xx answers as errors,
// which are not transport failures.
Outcome judge(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int error = reply->error();
    const bool httpError = (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    // Qt numbers content errors 201 to 299 and server errors 401 to 499. A 404 gives error 203
    // with a valid status, so it counts as `status`. A connection lost after a 200 header carries
    // a low error code and stays `transport`, so a truncated body is not taken as ok.
    if (error != QNetworkReply::NoError && !(httpError && status.isValid())) return Outcome::transport;
    if (!status.isValid() || status.toInt() != 200) return Outcome::status;
    return Outcome::ok;
}

}  // namespace

QNetworkAccessManager& UpdateInstaller::session()
{
    // Created on first use and never deleted, so no destructor runs during static teardown at
    // exit. The manager belongs to the thread of that first call, and later requests must come
    // from the same one.
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

QString UpdateInstaller::userAgent(const QString& appVersion, const QString& systemVersion)
{
    return u"Vireko/"_s + appVersion + u" (Linux "_s + systemVersion + u')';
}

QNetworkReply* UpdateInstaller::get(const QUrl& url) const
{
    QNetworkRequest request(url);
    // A stalled transfer is aborted by Qt and still emits finished, so `done` hears of it as a
    // transport failure.
    request.setTransferTimeout(setup_.transferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, setup_.userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkAccessManager& manager = setup_.network ? *setup_.network : session();
    return manager.get(request);
}

QNetworkReply* UpdateInstaller::fetch(const QUrl& url, std::function<void(FeedResult)> done) const
{
    QNetworkReply* reply = get(url);
    const bool insecure = setup_.allowInsecureLocal;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, insecure, done = std::move(done)] {
        // Deletion waits for the event loop, so the reply stays readable below and each early
        // return is covered.
        reply->deleteLater();
        switch (judge(reply)) {
            case Outcome::transport:
                return done(UpdateFailure::network(UpdateFailure::unreachable));
            case Outcome::status:
                return done(UpdateFailure::of(UpdateFailure::Kind::badFeed));
            case Outcome::ok:
                break;
        }
        auto feed = UpdateFeed::parse(reply->readAll(), insecure);
        if (!feed) return done(UpdateFailure::of(UpdateFailure::Kind::badFeed));
        done(std::move(*feed));
    });
    return reply;
}

QNetworkReply* UpdateInstaller::download(const UpdateFeed& feed, std::function<void(DataResult)> done) const
{
    QNetworkReply* reply = get(feed.url);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        switch (judge(reply)) {
            case Outcome::transport:
                return done(UpdateFailure::network(UpdateFailure::notFinished));
            case Outcome::status:
                return done(UpdateFailure::network(UpdateFailure::notAvailable));
            case Outcome::ok:
                break;
        }
        done(reply->readAll());
    });
    return reply;
}

void UpdateInstaller::cancel(QNetworkReply* reply)
{
    if (!reply) return;
    // Must come before abort(), which emits finished on a running reply and would call `done` with
    // a transport failure. With the handler gone, the deleteLater() below has to release the
    // reply.
    QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
    reply->abort();
    reply->deleteLater();
}

UpdateInstaller::StageResult UpdateInstaller::stage(const QByteArray& zip, const UpdateFeed& feed,
                                                    const QByteArray& publicKey,
                                                    const QString& runningFolder) const
{
    // A dropped staging may still run when the next one of the same build starts; both use one folder, so
    // they take turns.
    static QMutex turns;
    // Held until staging returns. The mutex is a function static, so one lock covers all
    // installers in this process, not other processes.
    const QMutexLocker locker(&turns);
    return UpdateStage::stage(setup_.workDir, zip, feed, publicKey, runningFolder);
}

std::optional<UpdateFailure> UpdateInstaller::install(const QString& app, const QString& target, qint64 pid,
                                                      const QString& trashDir, const QDateTime& now) const
{
    const auto prepared = InstallScript::prepare(setup_.workDir, app, target, trashDir, pid, now);
    if (const auto* failure = std::get_if<UpdateFailure>(&prepared)) return *failure;
    const auto& launch = std::get<InstallScript::Launch>(prepared);
    if (!InstallScript::start(launch)) {
        // Index 5 depends on the argument order InstallScript::prepare builds, so change both
        // together. value() gives an empty string if the list is shorter.
        QFile::remove(launch.arguments.value(5));  // the Trash entry reserved for the old copy
        return UpdateFailure::of(UpdateFailure::Kind::unpack);
    }
    return std::nullopt;
}

}  // namespace vireko
