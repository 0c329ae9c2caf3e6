// The build's information dictionary: version, build number and the addresses and keys a build is made with,
// read from the JSON file the build writes beside the install folder's programs.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vireko {

class InfoDictionary {
public:
    // The keys this program reads.
    static inline const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
    static inline const QString buildKey = QStringLiteral("CFBundleVersion");
    static inline const QString copyrightKey = QStringLiteral("NSHumanReadableCopyright");
    static inline const QString websiteKey = QStringLiteral("VirekoWebsiteURL");
    static inline const QString changelogKey = QStringLiteral("VirekoChangelogURL");
    static inline const QString feedbackKey = QStringLiteral("VirekoFeedbackEmail");
    static inline const QString privacyKey = QStringLiteral("VirekoPrivacyURL");
    static inline const QString appcastKey = QStringLiteral("VirekoAppcastURL");
    static inline const QString updatePublicKeyKey = QStringLiteral("VirekoUpdatePublicKey");
    static inline const QString telemetryHostKey = QStringLiteral("VirekoTelemetryHost");
    static inline const QString telemetryKeyKey = QStringLiteral("VirekoTelemetryKey");

    // The file's name in the install folder.
    static inline const QString fileName = QStringLiteral("vireko-bundle.json");

    InfoDictionary() = default;
    explicit InfoDictionary(QJsonObject values) : values_(std::move(values)) {}

    // A missing file gives an empty dictionary; a file that is not one JSON object is logged and gives an
    // empty one too, so a damaged file leaves the updater and telemetry unconfigured rather than half set.
    static InfoDictionary read(const QString& path);
    // Where the install folder keeps it for a program in `executableDir`: the folder above, as in
    // <install>/bin/vireko and <install>/vireko-bundle.json.
    static QString pathFor(const QString& executableDir);

    // The dictionary of this process: empty until the application sets it at start-up. Safe from any thread.
    static InfoDictionary main();
    static void setMain(InfoDictionary dictionary);

    bool isEmpty() const { return values_.isEmpty(); }
    std::optional<QJsonValue> value(const QString& key) const;
    // The value only when it is a string (possibly empty).
    std::optional<QString> string(const QString& key) const;
    const QJsonObject& values() const { return values_; }

    bool operator==(const InfoDictionary&) const = default;

private:
    QJsonObject values_;
};

}  // namespace vireko
