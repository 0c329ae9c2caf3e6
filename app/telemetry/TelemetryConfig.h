// Where usage sharing sends its events: the capture host and token of the build's information dictionary.
#pragma once

#include "core/model/InfoDictionary.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace vireko {

struct TelemetryConfig {
    std::optional<QUrl> host;      // https only
    std::optional<QString> token;  // trimmed; may be empty

    bool isConfigured() const { return host && token && !token->isEmpty(); }
    // host + "i/v0/e/".
    std::optional<QUrl> endpoint() const;

    // From "VirekoTelemetryHost" (through the https address rule) and "VirekoTelemetryKey".
    static TelemetryConfig from(const InfoDictionary& info);
    // The configuration of this process, made on first use.
    static const TelemetryConfig& shared();
};

}  // namespace vireko
