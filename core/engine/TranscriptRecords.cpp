#include "core/engine/TranscriptRecords.h"

using namespace Qt::StringLiterals;

namespace vireko {

QByteArray TranscriptImage::data() const
{
    return Candidate::Base64::decode(base64);
}

QString TranscriptImage::fileExtension() const
{
    if (mediaType == "image/jpeg"_L1) return u"jpg"_s;
    if (mediaType == "image/gif"_L1) return u"gif"_s;
    if (mediaType == "image/webp"_L1) return u"webp"_s;
    return u"png"_s;
}

QString SessionTitle::rawValue(Kind kind)
{
    const std::string_view raw = rawValues[size_t(kind)];
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

QString SessionTitle::textKey(Kind kind)
{
    const std::string_view key = textKeys[size_t(kind)];
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

std::optional<SessionTitle::Kind> SessionTitle::kindFromRaw(QStringView raw)
{
    for (Kind kind : allKinds)
        if (raw == rawValue(kind)) return kind;
    return std::nullopt;
}

SessionSighting SessionSighting::merged(const SessionSighting& older) const
{
    SessionSighting result = *this;
    if (!result.cwd) result.cwd = older.cwd;
    if (!result.branch) result.branch = older.branch;
    result.at = std::max(at, older.at);
    return result;
}

bool TranscriptBatch::isEmpty() const
{
    return sessions.isEmpty() && prompts.isEmpty() && candidates.isEmpty() && titles.isEmpty();
}

}  // namespace vireko
