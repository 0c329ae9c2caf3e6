// Whether a downloaded copy of Vireko may replace the running one, judged by who signed each of them.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vireko {

// The signature of an installed folder: the signer's team and whether the folder matches its signed manifest.
struct BundleIdentity {
    std::optional<QString> teamID;  // absent for an unsigned folder or one whose signer cannot be read
    bool isValid = false;

    bool operator==(const BundleIdentity&) const = default;

    // The team of a signer: the lower-case hex SHA-256 of its raw 32-byte Ed25519 public key.
    static std::optional<QString> teamIdentifier(const QByteArray& signerPublicKey);
};

namespace ReleaseIdentity {

enum class Verdict { accept, notSigned, differentTeam };

// A running copy without a team accepts any validly signed candidate; the running copy's own validity
// plays no part.
Verdict verdict(const BundleIdentity& running, const BundleIdentity& candidate);

}  // namespace ReleaseIdentity

}  // namespace vireko
