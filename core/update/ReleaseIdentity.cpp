#include "core/update/ReleaseIdentity.h"

#include "core/model/Hex.h"

namespace vireko {

std::optional<QString> BundleIdentity::teamIdentifier(const QByteArray& signerPublicKey)
{
    if (signerPublicKey.size() != 32) return std::nullopt;
    return Hex::sha256(signerPublicKey);
}

namespace ReleaseIdentity {

Verdict verdict(const BundleIdentity& running, const BundleIdentity& candidate)
{
    if (!candidate.isValid) return Verdict::notSigned;
    if (!running.teamID) return Verdict::accept;
    if (!candidate.teamID) return Verdict::differentTeam;
    return *running.teamID == *candidate.teamID ? Verdict::accept : Verdict::differentTeam;
}

}  // namespace ReleaseIdentity

}  // namespace vireko
