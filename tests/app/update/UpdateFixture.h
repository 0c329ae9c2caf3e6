// A temporary home with a signed, installed Vireko, a local update server and a controller wired to both;
// the signing keys, install folders, archives and feeds are made with vireko-sign.
#pragma once

#include "app/update/UpdateController.h"
#include "core/model/UserDefaults.h"
#include "tests/app/update/LocalServer.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace vireko::test {

class UpdateFixture {
public:
    UpdateFixture();
    ~UpdateFixture();

    // vireko-sign with these arguments; its standard output, trimmed. Stops the test run when it fails.
    QByteArray sign(const QStringList& args) const;
    // An install folder at `path` whose bin/vireko writes `version` into the marker file when started.
    void makeFolder(const QString& path, const QString& version, qint64 build, const QString& key) const;
    // The feed document offering `zip` as `version`/`build`, signed with `key`, served at /feed.json along
    // with the archive at /Vireko.zip.
    void serve(const QByteArray& zip, const QString& version, qint64 build, const QString& key,
               LocalServer::Mode archiveMode = LocalServer::Mode::whole, int archiveStatus = 200);
    QByteArray zipOf(const QString& folder) const;

    // A new controller, as after a launch.
    UpdateController& start(bool configured = true);

    QTemporaryDir home;
    LocalServer server;
    QNetworkAccessManager network;
    QString teamKey, feedKey, otherKey;
    QString feedPublicKey;
    QString running, support, trash, marker, releases;
    std::unique_ptr<UserDefaults> defaults;
    QProcess standIn;  // the running copy the install script waits for
    bool terminated = false;
    QStringList revealed;
    QList<QUrl> opened;
    int transferTimeoutMs = 20000;
    std::optional<QUrl> changelog;  // the information dictionary's link
    OperatingSystemVersion system{2, 36, 0};
    Date now = Date::fromUnix(1798300800);
    std::unique_ptr<UpdateController> controller;
};

}  // namespace vireko::test
