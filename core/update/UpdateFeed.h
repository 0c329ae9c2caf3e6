// The update feed: its wire format and acceptance rules, the cleaned release history, the address rule
// shared with telemetry, the offer decision and the check of a downloaded archive.
#pragma once

#include "core/update/SystemVersion.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vireko {

struct UpdateFeed {
    struct Release {
        struct Group {
            QString label;      // trimmed; may be empty
            QStringList notes;  // trimmed, none empty

            bool operator==(const Group&) const = default;
        };

        QString version;
        qint64 build = 0;
        std::optional<QString> date;
        QStringList notes;
        QList<Group> groups;  // never empty: a release without groups gets one unlabelled group of its notes

        Release() = default;
        Release(QString version, qint64 build, std::optional<QString> date, QStringList notes,
                QList<Group> groups);

        bool operator==(const Release&) const = default;
    };

    enum class Offer { upToDate, available, skipped, needsNewerSystem };

    // The release and group records as they stand in the document, before cleaning.
    struct WireGroup {
        std::optional<QString> label;
        std::optional<QStringList> notes;
    };
    struct WireRelease {
        QString version;
        qint64 build = 0;
        std::optional<QString> date;
        std::optional<QStringList> notes;
        std::optional<QList<WireGroup>> groups;
    };

    static constexpr qsizetype releaseLimit = 20;  // releases kept in the history
    static constexpr qsizetype noteLimit = 30;     // notes kept per release, and across its groups

    QString version;               // as written, never empty
    qint64 build = 0;              // greater than 0
    QString minimumSystemVersion;  // as written; readable by versionParts
    QUrl url;                      // the archive; accepted by releaseURL
    QString sha256;                // 64 lower-case hexadecimal digits
    QByteArray signature;          // Ed25519 over the archive bytes, 64 bytes
    std::optional<QUrl> changelogURL;
    QList<Release> releases;  // highest build first, at most releaseLimit

    bool operator==(const UpdateFeed&) const = default;

    // Nothing when the bytes are not an acceptable feed; the reason is not reported.
    static std::optional<UpdateFeed> parse(const QByteArray& data, bool allowInsecureLocal);
    // An https address with a host; with `allowInsecureLocal`, also http to a loopback host.
    static std::optional<QUrl> releaseURL(const QString& text, bool allowInsecureLocal);
    // The 32 raw bytes of a base64 Ed25519 public key.
    static std::optional<QByteArray> publicKey(const QString& text);
    // A dotted version of one to three non-negative numbers, padded with zeros to three.
    static std::optional<OperatingSystemVersion> versionParts(const QString& text);

    // Blanks and line breaks removed at both ends, as the feed's texts and the build's settings are read.
    static QString trimmedText(const QString& text);
    static QStringList cleanNotes(const std::optional<QStringList>& notes);
    static std::optional<Release> releaseFrom(const WireRelease& wire);
    // The history: releases that pass their rules, highest build first (stable), at most releaseLimit.
    static QList<Release> releasesFrom(const std::optional<QList<WireRelease>>& wire);

    // The releases newer than `build`, highest build first.
    QList<Release> notes(qint64 since) const;
    // True only when the archive has the feed's digest and carries its signature by `publicKey`.
    bool verify(const QByteArray& zip, const QByteArray& publicKey) const;
    Offer offer(qint64 currentBuild, const OperatingSystemVersion& system, std::optional<qint64> skippedBuild,
                bool manual) const;
};

size_t qHash(const UpdateFeed::Release::Group& group, size_t seed = 0);
size_t qHash(const UpdateFeed::Release& release, size_t seed = 0);

}  // namespace vireko
