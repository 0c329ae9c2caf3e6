/*
 * Builds a complete update scene inside a temporary home: keys, an installed build 1, a release
 * archive, a signed feed and a controller that sees them. The usual order is makeFolder(),
 * zipOf(), serve() and then start(), since the feed is made from the finished archive. The
 * controller reaches the outside only through host callbacks, which note opened links, revealed
 * paths and the request to quit in fields that tests read.
 */
#include "tests/app/update/UpdateFixture.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>

using namespace Qt::StringLiterals;

namespace vireko::test {

UpdateFixture::UpdateFixture()
{
    // The server is on loopback, which a proxy set on the machine could not reach.
    network.setProxy(QNetworkProxy::NoProxy);
    const QString keys = home.path() + u"/keys"_s;
    QDir().mkpath(keys);
    teamKey = keys + u"/team.key"_s;
    feedKey = keys + u"/feed.key"_s;
    otherKey = keys + u"/other.key"_s;
    sign({u"keygen"_s, teamKey});
    // Only the feed key's printed public half is kept, as start() hands it to the controller; the
    // other two keys are used just for signing.
    feedPublicKey = QString::fromLatin1(sign({u"keygen"_s, feedKey}));
    sign({u"keygen"_s, otherKey});

    running = home.path() + u"/.local/opt/Vireko"_s;
    support = home.path() + u"/.local/share/Vireko"_s;
    trash = home.path() + u"/.local/share/Trash"_s;
    marker = home.path() + u"/marker"_s;
    releases = home.path() + u"/release"_s;
    makeFolder(running, u"1.0"_s, 1, teamKey);
    defaults = std::make_unique<UserDefaults>(home.path() + u"/.config/vireko/defaults.json"_s);
    // Child processes inherit this, so the bin/vireko script of a relaunched copy knows where to
    // write its version.
    qputenv("VIREKO_TEST_MARKER", QFile::encodeName(marker));

    // Ends by itself after 0.3 seconds, which lets an install script waiting for this process go
    // on.
    standIn.start(u"/bin/sleep"_s, {u"0.3"_s});
    if (!standIn.waitForStarted()) qFatal("the stand-in process does not start");
}

UpdateFixture::~UpdateFixture()
{
    // Goes first, as its host points at the defaults, the network and this fixture.
    controller.reset();
    standIn.waitForFinished();
}

QByteArray UpdateFixture::sign(const QStringList& args) const
{
    QProcess tool;
    tool.start(QStringLiteral(VIREKO_SIGN_TOOL), args);
    if (!tool.waitForFinished() || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        qFatal("vireko-sign %s failed: %s", qPrintable(args.join(u' ')),
               tool.readAllStandardError().constData());
    return tool.readAllStandardOutput().trimmed();
}

void UpdateFixture::makeFolder(const QString& path, const QString& version, qint64 build,
                               const QString& key) const
{
    // Starts from nothing, so that no file or signature of an earlier folder remains and the link
    // below can be created.
    QDir(path).removeRecursively();
    writeFile(path + u"/bin/vireko"_s,
              "#!/bin/sh\nprintf '%s\\n' '" + version.toUtf8() + "' > \"$VIREKO_TEST_MARKER\"\n");
    QFile::setPermissions(path + u"/bin/vireko"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther);
    writeFile(path + u"/lib/libvireko.so.1"_s, "library " + version.toUtf8());
    // A relative target, so the link still holds after the folder is moved or unpacked elsewhere.
    QFile::link(u"libvireko.so.1"_s, path + u"/lib/libvireko.so"_s);
    writeFile(path + u"/share/applications/vireko.desktop"_s, "[Desktop Entry]\nName=Vireko\n");
    writeFile(path + u"/vireko-bundle.json"_s, "{\"CFBundleShortVersionString\": \"" + version.toUtf8() +
                                                   "\", \"CFBundleVersion\": \"" + QByteArray::number(build) +
                                                   "\"}\n");
    // Signing comes last, when the folder's files are complete; an empty key leaves it unsigned.
    if (!key.isEmpty()) sign({u"folder"_s, key, path});
}

QByteArray UpdateFixture::zipOf(const QString& folder) const
{
    const QString zip = home.path() + u"/made.zip"_s;
    sign({u"zip"_s, folder, zip});
    return readFile(zip);
}

void UpdateFixture::serve(const QByteArray& zip, const QString& version, qint64 build, const QString& key,
                          LocalServer::Mode archiveMode, int archiveStatus)
{
    const QString zipPath = home.path() + u"/served.zip"_s;
    // The sign tool reads the archive from a file, so the feed is made for exactly these bytes.
    writeFile(zipPath, zip);
    const QByteArray feed = sign({u"feed"_s, key, zipPath, server.url("/Vireko.zip").toString(), version,
                                  QString::number(build), u"2.31"_s});
    server.answer("/feed.json", {200, feed, LocalServer::Mode::whole});
    server.answer("/Vireko.zip", {archiveStatus, zip, archiveMode});
}

UpdateController& UpdateFixture::start(bool configured)
{
    // Most settings are copied here, so a test must change them before start(); the clock is a
    // callback and can be moved later.
    UpdateController::Host host;
    host.defaults = defaults.get();
    host.now = [this] { return now; };
    host.runningBuild = 1;
    host.appVersion = u"1.0"_s;
    host.system = system;
    host.systemVersion = u"2.36"_s;
    host.websiteURL = QUrl(u"https://vireko.example/"_s);
    host.changelogURL = changelog;
    host.runningFolder = running;
    host.trashDir = trash;
    host.pid = standIn.processId();
    host.open = [this](const QUrl& url) { opened.append(url); };
    host.reveal = [this](const QString& path) { revealed.append(path); };
    host.terminate = [this] { terminated = true; };
    host.network = &network;
    host.transferTimeoutMs = transferTimeoutMs;
    UpdateConfig config;
    if (configured) {
        config.feedURL = server.url("/feed.json");
        config.publicKey = UpdateFeed::publicKey(feedPublicKey);
        config.allowInsecureLocal = true;
    }
    // The old controller goes before the new one takes over the same support folder and defaults.
    controller.reset();
    controller = std::make_unique<UpdateController>(support, config, host);
    return *controller;
}

}  // namespace vireko::test
