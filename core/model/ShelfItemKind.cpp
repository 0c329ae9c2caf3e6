#include "core/model/ShelfItemKind.h"

#include <cstddef>

namespace vireko {

namespace {

constexpr std::array<const char*, 8> kindNames{"image", "html",  "pdf",      "document",
                                               "video", "audio", "artifact", "file"};
constexpr std::array<const char*, 4> sourceNames{"scratchpad", "transcript", "chrome", "folder"};

struct KindExtensions {
    ShelfItemKind kind;
    std::initializer_list<const char*> extensions;
};

const std::array<KindExtensions, 6>& extensionTable()
{
    static const std::array<KindExtensions, 6> table{{
        {ShelfItemKind::image, {"png", "jpg", "jpeg", "gif", "webp", "heic", "svg"}},
        {ShelfItemKind::html, {"html", "htm"}},
        {ShelfItemKind::pdf, {"pdf"}},
        {ShelfItemKind::document, {"docx", "doc", "xlsx", "xls", "pptx", "ppt", "key", "numbers", "pages"}},
        {ShelfItemKind::video, {"mp4", "mov", "m4v", "webm"}},
        {ShelfItemKind::audio, {"mp3", "wav", "m4a", "aiff", "flac"}},
    }};
    return table;
}

}  // namespace

QString rawValue(ShelfItemKind kind)
{
    return QString::fromLatin1(kindNames[static_cast<size_t>(kind)]);
}

QString rawValue(Source source)
{
    return QString::fromLatin1(sourceNames[static_cast<size_t>(source)]);
}

std::optional<ShelfItemKind> shelfItemKindFromRaw(const QString& raw)
{
    for (ShelfItemKind kind : allShelfItemKinds)
        if (raw == QLatin1String(kindNames[static_cast<size_t>(kind)])) return kind;
    return std::nullopt;
}

std::optional<Source> sourceFromRaw(const QString& raw)
{
    for (Source source : allSources)
        if (raw == QLatin1String(sourceNames[static_cast<size_t>(source)])) return source;
    return std::nullopt;
}

KindSet shownByDefault()
{
    KindSet kinds(allShelfItemKinds.begin(), allShelfItemKinds.end());
    kinds.erase(ShelfItemKind::file);
    return kinds;
}

std::optional<ShelfItemKind> forExtension(const QString& ext)
{
    const QString lower = ext.toLower();
    for (const auto& row : extensionTable())
        for (const char* candidate : row.extensions)
            if (lower == QLatin1String(candidate)) return row.kind;
    return std::nullopt;
}

std::optional<ShelfItemKind> forExtension(const QString& ext, const QSet<QString>& extra)
{
    if (auto kind = forExtension(ext)) return kind;
    if (extra.contains(ext.toLower())) return ShelfItemKind::file;
    return std::nullopt;
}

}  // namespace vireko
