// The signed install folder: its manifest of every entry, the signature over it, and who signed it.
#pragma once

#include "core/update/ReleaseIdentity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vireko::InstallFolder {

// The folder that holds the manifest and its signature; it is the only entry the manifest leaves out.
inline constexpr char16_t signatureFolderName[] = u".signature";

// One entry below the folder, as the manifest records it.
struct Entry {
    enum class Type { file, directory, symlink };

    QString path;  // relative, "/"-separated
    Type type = Type::file;
    uint mode = 0;    // permission bits (07777) of files and folders; 0 for links
    qint64 size = 0;  // files only
    QString sha256;   // files only
    QString target;   // links only, as stored in the link

    bool operator==(const Entry&) const = default;
};

// Every entry below `folder` except the signature folder, sorted by path; nothing when an entry cannot be
// read or is neither a file, a folder nor a link.
std::optional<QList<Entry>> scan(const QString& folder);

// The manifest text for these entries and the signer's raw public key.
QByteArray manifest(const QList<Entry>& entries, const QByteArray& publicKey);

// Writes the manifest of `folder` and its signature by `secretKey` (a 64-byte Ed25519 secret key).
// Returns an empty text on success, else what went wrong.
QString sign(const QString& folder, const QByteArray& secretKey);

// The signer's team, and, when `checkValidity`, whether the signature verifies with the key in the manifest
// and the tree matches the manifest exactly. Without the check the folder counts as valid.
BundleIdentity identity(const QString& folder, bool checkValidity);

// A folder Vireko may replace: it holds the information dictionary and a manifest.
bool isInstallFolder(const QString& folder);

}  // namespace vireko::InstallFolder
