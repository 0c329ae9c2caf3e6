// What an item is (chosen from its file extension) and where it was found.
#pragma once

#include <QSet>
#include <QString>
#include <array>
#include <optional>
#include <set>

namespace vireko {

enum class ShelfItemKind { image, html, pdf, document, video, audio, artifact, file };
enum class Source { scratchpad, transcript, chrome, folder };

using KindSet = std::set<ShelfItemKind>;
using SourceSet = std::set<Source>;

inline constexpr std::array<ShelfItemKind, 8> allShelfItemKinds{
    ShelfItemKind::image, ShelfItemKind::html,  ShelfItemKind::pdf,      ShelfItemKind::document,
    ShelfItemKind::video, ShelfItemKind::audio, ShelfItemKind::artifact, ShelfItemKind::file};
inline constexpr std::array<Source, 4> allSources{Source::scratchpad, Source::transcript, Source::chrome,
                                                  Source::folder};

QString rawValue(ShelfItemKind kind);
QString rawValue(Source source);
std::optional<ShelfItemKind> shelfItemKindFromRaw(const QString& raw);
std::optional<Source> sourceFromRaw(const QString& raw);

// Every kind but `file`: the kinds shown until the user chooses otherwise.
KindSet shownByDefault();

// The kind of a file extension (without its dot), compared in lower case.
std::optional<ShelfItemKind> forExtension(const QString& ext);
// As above; an extension in the user's extra set (held lower-case) that no kind claims gives `file`.
std::optional<ShelfItemKind> forExtension(const QString& ext, const QSet<QString>& extra);

}  // namespace vireko
