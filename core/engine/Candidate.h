// One thing the capture engine found that may become a shelf item: a file, image data from a transcript,
// or a published artifact.
#pragma once

#include "core/model/Date.h"
#include "core/model/ShelfItemKind.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace vireko {

struct ArtifactInfo {
    QString id;
    QUrl url;
    std::optional<QString> title;
    std::optional<QString> path;

    bool operator==(const ArtifactInfo&) const = default;
};

size_t qHash(const ArtifactInfo& info, size_t seed = 0);

struct Candidate {
    struct File {
        QUrl url;
    };
    struct Bytes {
        QByteArray data;
        QString fileExtension;
    };
    struct Base64 {
        QByteArray text;  // base64 as it stands in the transcript, decoded when ingested, or ahead by the thread that read it
        QString fileExtension;

        // The bytes of `text` in the standard alphabet with its padding; empty when the text is not that.
        QByteArray decoded() const { return decode(text); }
        static QByteArray decode(const QByteArray& text);
    };
    using Payload = std::variant<File, Bytes, Base64, ArtifactInfo>;

    Source source = Source::scratchpad;
    Payload payload;
    std::optional<QString> sessionID;
    std::optional<QString> slug;
    std::optional<QString> promptID;
    Date createdAt;
    std::optional<QString> readPath;
    std::optional<QString> captureID;
    std::optional<Date> arrivedAt;
};

}  // namespace vireko
