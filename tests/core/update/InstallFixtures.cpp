#include "tests/core/update/InstallFixtures.h"

#include "core/model/Hex.h"
#include "core/update/InstallFolder.h"
#include "tests/support/TestSupport.h"

#include <sodium.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace vireko::test {

SigningKey::SigningKey()
    : publicKey(crypto_sign_PUBLICKEYBYTES, '\0'), secretKey(crypto_sign_SECRETKEYBYTES, '\0')
{
    if (sodium_init() < 0) qFatal("libsodium does not start");
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
}

QByteArray SigningKey::sign(const QByteArray& message) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

void makeInstallFolder(const QString& path, const QString& version, qint64 build, const SigningKey* key)
{
    writeFile(path + u"/bin/vireko"_s,
              "#!/bin/sh\nprintf '%s\\n' '" + version.toUtf8() + "' > \"$VIREKO_TEST_MARKER\"\n");
    QFile::setPermissions(path + u"/bin/vireko"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                       QFile::ExeOther);
    writeFile(path + u"/lib/libvireko.so.1"_s, "library " + version.toUtf8());
    QFile::link(u"libvireko.so.1"_s, path + u"/lib/libvireko.so"_s);
    const QJsonObject info{{u"CFBundleShortVersionString"_s, version},
                           {u"CFBundleVersion"_s, QString::number(build)}};
    writeFile(path + u"/vireko-bundle.json"_s, QJsonDocument(info).toJson());
    if (key && !InstallFolder::sign(path, key->secretKey).isEmpty()) qFatal("the fixture cannot be signed");
}

UpdateFeed feedFor(const QByteArray& zip, const QString& version, qint64 build, const SigningKey& key,
                   const QString& url)
{
    const QJsonObject object{
        {u"version"_s, version},
        {u"build"_s, build},
        {u"minimumSystemVersion"_s, u"2.0"_s},
        {u"url"_s, url},
        {u"sha256"_s, Hex::sha256(zip)},
        {u"signature"_s, QString::fromLatin1(key.sign(zip).toBase64())},
    };
    auto feed = UpdateFeed::parse(QJsonDocument(object).toJson(), true);
    if (!feed) qFatal("the fixture feed does not parse");
    return *feed;
}

}  // namespace vireko::test
