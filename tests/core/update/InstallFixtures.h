// Signed install folders, archives and feeds for the installer tests.
#pragma once

#include "core/update/UpdateArchive.h"
#include "core/update/UpdateFeed.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vireko::test {

struct SigningKey {
    QByteArray publicKey;
    QByteArray secretKey;
    SigningKey();
    QByteArray sign(const QByteArray& message) const;
};

// An install folder at `path`: bin/vireko (a script that writes its version into $VIREKO_TEST_MARKER),
// a library link, and vireko-bundle.json naming `version` and `build`; signed by `key` unless it is null.
void makeInstallFolder(const QString& path, const QString& version, qint64 build, const SigningKey* key);

// A feed offering `zip` as `version`/`build`, its archive signed by `key`.
UpdateFeed feedFor(const QByteArray& zip, const QString& version, qint64 build, const SigningKey& key,
                   const QString& url = QStringLiteral("https://updates.example/Vireko.zip"));

}  // namespace vireko::test
