#include "core/update/InstallFolder.h"

#include "core/model/AtomicFile.h"
#include "core/model/InfoDictionary.h"
#include "core/model/Sha256.h"

#include <dirent.h>
#include <sodium.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko::InstallFolder {

namespace {

const QString manifestName = u"manifest.json"_s;
const QString signatureName = u"manifest.sig"_s;

QString signaturePath(const QString& folder, const QString& name)
{
    return folder + u'/' + QString::fromUtf16(signatureFolderName) + u'/' + name;
}

std::optional<QString> fileDigest(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Sha256 hash;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
        if (piece.isEmpty()) break;
        hash.add(piece);
    }
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return hash.hex();
}

// Walks one folder level with lstat, so links are recorded and never followed.
bool scanInto(const QByteArray& root, const QString& relative, QList<Entry>& entries)
{
    const QByteArray here = relative.isEmpty() ? root : root + '/' + QFile::encodeName(relative);
    DIR* dir = opendir(here.constData());
    if (!dir) return false;
    bool ok = true;
    while (dirent* item = readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..") continue;
        const QString childName = QFile::decodeName(name);
        if (relative.isEmpty() && childName == QString::fromUtf16(signatureFolderName)) continue;
        const QString childPath = relative.isEmpty() ? childName : relative + u'/' + childName;
        const QByteArray full = here + '/' + name;
        struct stat info {};
        if (lstat(full.constData(), &info) != 0) {
            ok = false;
            break;
        }
        Entry entry;
        entry.path = childPath;
        if (S_ISREG(info.st_mode)) {
            entry.type = Entry::Type::file;
            entry.mode = info.st_mode & 07777;
            entry.size = info.st_size;
            const auto digest = fileDigest(full);
            if (!digest) {
                ok = false;
                break;
            }
            entry.sha256 = *digest;
            entries.append(entry);
        } else if (S_ISDIR(info.st_mode)) {
            entry.type = Entry::Type::directory;
            entry.mode = info.st_mode & 07777;
            entries.append(entry);
            if (!scanInto(root, childPath, entries)) {
                ok = false;
                break;
            }
        } else if (S_ISLNK(info.st_mode)) {
            entry.type = Entry::Type::symlink;
            QByteArray target(info.st_size + 1, '\0');
            const ssize_t length = readlink(full.constData(), target.data(), target.size());
            if (length < 0 || length > info.st_size) {
                ok = false;
                break;
            }
            target.truncate(length);
            entry.target = QFile::decodeName(target);
            entries.append(entry);
        } else {
            ok = false;
            break;
        }
    }
    closedir(dir);
    return ok;
}

QString typeName(Entry::Type type)
{
    switch (type) {
        case Entry::Type::file:
            return u"file"_s;
        case Entry::Type::directory:
            return u"directory"_s;
        case Entry::Type::symlink:
            return u"symlink"_s;
    }
    return {};
}

struct Manifest {
    QByteArray publicKey;
    QList<Entry> entries;
};

// Strict reading: any field of the wrong type or an unknown entry type makes the manifest unreadable.
std::optional<Manifest> readManifest(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(u"format"_s) != QJsonValue(1)) return std::nullopt;
    const QJsonValue key = object.value(u"publicKey"_s);
    const QJsonValue list = object.value(u"entries"_s);
    if (!key.isString() || !list.isArray()) return std::nullopt;
    Manifest manifest;
    const auto decoded =
        QByteArray::fromBase64Encoding(key.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES) return std::nullopt;
    manifest.publicKey = decoded.decoded;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject item = value.toObject();
        Entry entry;
        const QJsonValue path = item.value(u"path"_s);
        const QJsonValue type = item.value(u"type"_s);
        if (!path.isString() || !type.isString()) return std::nullopt;
        entry.path = path.toString();
        const QString kind = type.toString();
        if (kind == u"symlink") {
            entry.type = Entry::Type::symlink;
            const QJsonValue target = item.value(u"target"_s);
            if (!target.isString()) return std::nullopt;
            entry.target = target.toString();
        } else if (kind == u"file" || kind == u"directory") {
            entry.type = kind == u"file" ? Entry::Type::file : Entry::Type::directory;
            bool ok = false;
            entry.mode = item.value(u"mode"_s).toString().toUInt(&ok, 8);
            if (!ok || entry.mode > 07777) return std::nullopt;
            if (entry.type == Entry::Type::file) {
                const QJsonValue size = item.value(u"size"_s);
                const QJsonValue digest = item.value(u"sha256"_s);
                if (!size.isDouble() || !digest.isString()) return std::nullopt;
                entry.size = size.toInteger(-1);
                entry.sha256 = digest.toString();
            }
        } else {
            return std::nullopt;
        }
        manifest.entries.append(entry);
    }
    return manifest;
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// The signature folder holds exactly the manifest and its signature, both plain files.
bool signatureFolderIsClean(const QString& folder)
{
    const QString path = folder + u'/' + QString::fromUtf16(signatureFolderName);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) return false;
    QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    if (names != QStringList{manifestName, signatureName}) return false;
    for (const QString& name : names) {
        const QFileInfo file(path + u'/' + name);
        if (file.isSymLink() || !file.isFile()) return false;
    }
    return true;
}

}  // namespace

std::optional<QList<Entry>> scan(const QString& folder)
{
    QList<Entry> entries;
    if (!scanInto(QFile::encodeName(folder), QString(), entries)) return std::nullopt;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    return entries;
}

QByteArray manifest(const QList<Entry>& entries, const QByteArray& publicKey)
{
    QJsonArray list;
    for (const Entry& entry : entries) {
        QJsonObject item{{u"path"_s, entry.path}, {u"type"_s, typeName(entry.type)}};
        if (entry.type == Entry::Type::symlink) {
            item.insert(u"target"_s, entry.target);
        } else {
            item.insert(u"mode"_s, QString::number(entry.mode, 8).rightJustified(4, u'0'));
        }
        if (entry.type == Entry::Type::file) {
            item.insert(u"size"_s, entry.size);
            item.insert(u"sha256"_s, entry.sha256);
        }
        list.append(item);
    }
    const QJsonObject object{
        {u"format"_s, 1}, {u"publicKey"_s, QString::fromLatin1(publicKey.toBase64())}, {u"entries"_s, list}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QString sign(const QString& folder, const QByteArray& secretKey)
{
    if (sodium_init() < 0) return u"libsodium could not start"_s;
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES) return u"the secret key is not 64 bytes"_s;
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()),
                                 reinterpret_cast<const unsigned char*>(secretKey.constData()));
    const auto entries = scan(folder);
    if (!entries) return u"the folder holds an entry that cannot be read or signed"_s;
    const QByteArray text = manifest(*entries, publicKey);
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(text.constData()),
                         static_cast<unsigned long long>(text.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    QDir(folder).mkpath(QString::fromUtf16(signatureFolderName));
    if (!writeAtomically(signaturePath(folder, manifestName), text, nullptr, 0644) ||
        !writeAtomically(signaturePath(folder, signatureName), signature, nullptr, 0644))
        return u"the signature could not be written"_s;
    return {};
}

BundleIdentity identity(const QString& folder, bool checkValidity)
{
    const auto text = readAll(signaturePath(folder, manifestName));
    if (!text) return {};
    const auto manifest = readManifest(*text);
    if (!manifest) return {};
    BundleIdentity result{BundleIdentity::teamIdentifier(manifest->publicKey), true};
    if (!checkValidity) return result;

    result.isValid = false;
    if (!signatureFolderIsClean(folder) || sodium_init() < 0) return result;
    const auto signature = readAll(signaturePath(folder, signatureName));
    if (!signature || signature->size() != crypto_sign_BYTES) return result;
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(signature->constData()),
            reinterpret_cast<const unsigned char*>(text->constData()),
            static_cast<unsigned long long>(text->size()),
            reinterpret_cast<const unsigned char*>(manifest->publicKey.constData())) != 0)
        return result;
    QList<Entry> listed = manifest->entries;
    std::sort(listed.begin(), listed.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    const auto found = scan(folder);
    result.isValid = found && *found == listed;
    return result;
}

bool isInstallFolder(const QString& folder)
{
    const QFileInfo bundle(folder + u'/' + InfoDictionary::fileName);
    const QFileInfo manifest(signaturePath(folder, manifestName));
    const QFileInfo self(folder);
    return self.isDir() && !self.isSymLink() && bundle.isFile() && !bundle.isSymLink() && manifest.isFile();
}

}  // namespace vireko::InstallFolder
