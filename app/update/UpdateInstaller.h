// The updater's network, file and process work: fetch the feed, download the archive, stage it, and hand
// over to the install script.
#pragma once

#include "core/update/UpdateFailure.h"
#include "core/update/UpdateFeed.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

namespace vireko {

class UpdateInstaller {
public:
    using FeedResult = std::variant<UpdateFeed, UpdateFailure>;
    using DataResult = std::variant<QByteArray, UpdateFailure>;
    using StageResult = std::variant<QString, UpdateFailure>;

    // What the installer is run against: paths of this machine and, in tests, a local network.
    struct Setup {
        QString workDir;  // the support folder's "Updates"
        bool allowInsecureLocal = false;
        QString userAgent;
        int transferTimeoutMs = 20000;             // no bytes for this long ends a transfer
        QNetworkAccessManager* network = nullptr;  // the shared session when null
    };

    explicit UpdateInstaller(Setup setup) : setup_(std::move(setup)) {}

    const Setup& setup() const { return setup_; }

    // Each starts a GET and calls `done` once on this thread, unless the reply is passed to cancel() first.
    QNetworkReply* fetch(const QUrl& url, std::function<void(FeedResult)> done) const;
    QNetworkReply* download(const UpdateFeed& feed, std::function<void(DataResult)> done) const;
    // Drops the reply's result and stops the transfer.
    static void cancel(QNetworkReply* reply);

    // Slow: unpacks and reads signatures; safe to run on a worker thread.
    StageResult stage(const QByteArray& zip, const UpdateFeed& feed, const QByteArray& publicKey,
                      const QString& runningFolder) const;
    // Starts the install script for `pid`; nothing when it runs, else why not (a script that cannot start
    // counts as `unpack`, as nothing was installed).
    std::optional<UpdateFailure> install(const QString& app, const QString& target, qint64 pid,
                                         const QString& trashDir, const QDateTime& now) const;

    // "Vireko/" + version + " (Linux " + system version + ")".
    static QString userAgent(const QString& appVersion, const QString& systemVersion);
    // The one network session of the process.
    static QNetworkAccessManager& session();

private:
    QNetworkReply* get(const QUrl& url) const;

    Setup setup_;
};

}  // namespace vireko
