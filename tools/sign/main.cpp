// vireko-sign: the release tool that makes signing keys, signs install folders, zips them and writes the
// feed entry of an archive.
#include "core/model/AtomicFile.h"
#include "core/model/Hex.h"
#include "core/update/InstallFolder.h"
#include "core/update/ReleaseIdentity.h"
#include "core/update/UpdateArchive.h"

#include <sodium.h>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <optional>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

const char usage[] =
    "usage: vireko-sign keygen KEYFILE            make a key pair; prints the public key (base64)\n"
    "       vireko-sign public KEYFILE            prints the public key of KEYFILE\n"
    "       vireko-sign folder KEYFILE FOLDER     signs an install folder\n"
    "       vireko-sign verify FOLDER             checks an install folder; prints its team\n"
    "       vireko-sign zip FOLDER ARCHIVE        zips an install folder under its own name\n"
    "       vireko-sign feed KEYFILE ARCHIVE URL VERSION BUILD MINIMUM [RELEASES.json]\n"
    "                                             prints the feed document for ARCHIVE\n";

// Returns the exit status 1, so that a command can report and leave in one statement.
int fail(const QString& message)
{
    std::fprintf(stderr, "vireko-sign: %s\n", qPrintable(message));
    return 1;
}

void print(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
}

// An unreadable file gives no value, while an empty file gives an empty array, so callers can tell
// the two apart.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// A key file holds the 64-byte secret key in base64.
std::optional<QByteArray> secretKey(const QString& path)
{
    const auto text = readFile(path);
    if (!text) return std::nullopt;
    // Trimming removes the newline that `keygen` writes at the end. The strict option rejects text
    // with stray characters, which the default decoding would skip over.
    const auto decoded =
        QByteArray::fromBase64Encoding(text->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The libsodium calls read a fixed number of bytes through a bare pointer, so a key of another
    // length must not get past here. In base64 the 64 bytes take 88 characters.
    if (!decoded || decoded.decoded.size() != crypto_sign_SECRETKEYBYTES) return std::nullopt;
    return decoded.decoded;
}

QByteArray publicKeyOf(const QByteArray& secret)
{
    QByteArray key(crypto_sign_PUBLICKEYBYTES, '\0');
    // The secret key of libsodium contains its public key, so this needs nothing but the key file.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(secret.constData()));
    return key;
}

int keygen(const QString& path)
{
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secret.data()));
    // The file is written before the public key is printed, so a key that appears on stdout has
    // its secret half stored. Mode 0600 limits the file to its owner.
    if (!writeAtomically(path, secret.toBase64() + '\n', nullptr, 0600))
        return fail(u"cannot write "_s + path);
    // A plain memset on a buffer that is not used again may be optimized away; `sodium_memzero` is
    // not.
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    print(publicKey.toBase64());
    return 0;
}

// The arguments follow the usage text without the command: key file, archive, URL, version, build,
// minimum and an optional releases file. `main` has checked that there are 6 or 7, so the indexes
// up to 5 exist.
int feed(const QStringList& args)
{
    const auto secret = secretKey(args[0]);
    if (!secret) return fail(u"cannot read the key in "_s + args[0]);
    const auto archive = readFile(args[1]);
    if (!archive) return fail(u"cannot read "_s + args[1]);
    bool ok = false;
    const qint64 build = args[4].toLongLong(&ok);
    // "12" passes; "0", "-3" and "1.2" are refused.
    if (!ok || build <= 0) return fail(u"the build must be a whole number above 0"_s);
    QByteArray signature(crypto_sign_BYTES, '\0');
    // Signs the archive's bytes as they are, without a header around them. The checksum below is
    // taken from the same array, so both describe the same content even if the file changes
    // meanwhile.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(archive->constData()),
                         static_cast<unsigned long long>(archive->size()),
                         reinterpret_cast<const unsigned char*>(secret->constData()));
    QJsonObject document{{u"version"_s, args[3]},
                         {u"build"_s, build},
                         {u"minimumSystemVersion"_s, args[5]},
                         {u"url"_s, args[2]},
                         {u"sha256"_s, Hex::sha256(*archive)},
                         {u"signature"_s, QString::fromLatin1(signature.toBase64())}};
    if (args.size() > 6) {
        const auto releases = readFile(args[6]);
        const QJsonDocument parsed = releases ? QJsonDocument::fromJson(*releases) : QJsonDocument();
        // A file that cannot be read and one that is not valid JSON both end up as a null
        // document, so this one check covers them along with JSON of another shape. An empty array
        // is accepted.
        if (!parsed.isArray()) return fail(u"the releases file must hold a JSON array"_s);
        document.insert(u"releases"_s, parsed.array());
    }
    // The indented form ends with a newline of its own; trimming it leaves just the one that
    // `print` adds.
    print(QJsonDocument(document).toJson(QJsonDocument::Indented).trimmed());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before any key is made or used. The call returns 1 when the library is already
    // initialized, so only a negative value is a failure.
    if (sodium_init() < 0) return fail(u"libsodium could not start"_s);
    QStringList args = app.arguments().mid(1);
    // The command is taken out of the list, so the counts below cover its operands alone. Without
    // arguments the command is empty, matches nothing and falls through to the usage text.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();

    if (command == u"keygen" && args.size() == 1) return keygen(args[0]);
    if (command == u"public" && args.size() == 1) {
        const auto secret = secretKey(args[0]);
        if (!secret) return fail(u"cannot read the key in "_s + args[0]);
        print(publicKeyOf(*secret).toBase64());
        return 0;
    }
    if (command == u"folder" && args.size() == 2) {
        const auto secret = secretKey(args[0]);
        if (!secret) return fail(u"cannot read the key in "_s + args[0]);
        const QString error = InstallFolder::sign(args[1], *secret);
        return error.isEmpty() ? 0 : fail(error);
    }
    if (command == u"verify" && args.size() == 1) {
        const BundleIdentity identity = InstallFolder::identity(args[0], true);
        // The verdict goes to stdout and to the exit status alike. The team line depends only on
        // whether the identity has one, so it can also follow "invalid".
        print(identity.isValid ? "valid" : "invalid");
        if (identity.teamID) print("team " + identity.teamID->toLatin1());
        return identity.isValid ? 0 : 1;
    }
    if (command == u"zip" && args.size() == 2) {
        const auto bytes = UpdateArchive::zipFolder(args[0]);
        if (!bytes) return fail(u"cannot zip "_s + args[0]);
        // Unlike the key file, the archive is readable by everyone.
        return writeAtomically(args[1], *bytes, nullptr, 0644) ? 0 : fail(u"cannot write "_s + args[1]);
    }
    if (command == u"feed" && (args.size() == 6 || args.size() == 7)) return feed(args);
    // Reached for an unknown command and for a known one with the wrong number of operands; status
    // 2 sets both apart from a command that ran and failed with 1.
    std::fputs(usage, stderr);
    return 2;
}
