#include "core/engine/Candidate.h"

namespace vireko {

size_t qHash(const ArtifactInfo& info, size_t seed)
{
    seed = qHashMulti(seed, info.id, info.url);
    for (const auto* field : {&info.title, &info.path})
        seed = *field ? qHashMulti(seed, true, **field) : qHashMulti(seed, false);
    return seed;
}

QByteArray Candidate::Base64::decode(const QByteArray& text)
{
    // Strict: no blanks or line breaks, padded to a multiple of four, "=" only at the very end.
    const qsizetype n = text.size();
    if (n % 4 != 0) return {};
    qsizetype padding = 0;
    if (n > 0 && text[n - 1] == '=') padding = (n > 1 && text[n - 2] == '=') ? 2 : 1;
    for (qsizetype i = 0; i < n - padding; ++i) {
        const char c = text[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/';
        if (!ok) return {};
    }
    return QByteArray::fromBase64(text);
}

}  // namespace vireko
