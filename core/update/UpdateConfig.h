// The updater's settings of the build: where the feed is and the key that signs the archives.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace vireko {

struct UpdateConfig {
    std::optional<QUrl> feedURL;          // https only
    std::optional<QByteArray> publicKey;  // the raw 32-byte Ed25519 verification key; no secret
    bool allowInsecureLocal = false;

    bool isConfigured() const { return feedURL && publicKey; }

    // From the information dictionary's "VirekoAppcastURL" and "VirekoUpdatePublicKey" strings; a value that
    // is missing or fails its rule leaves its field absent.
    static UpdateConfig from(const std::optional<QString>& appcastURL,
                             const std::optional<QString>& publicKey);
};

}  // namespace vireko
