// The preview window's choice of renderer.
#include "core/preview/PreviewKind.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>

namespace vireko {

namespace {

const QSet<QString>& codeSuffixes()
{
    static const QSet<QString> suffixes{
        "json",   "jsonl", "csv",     "tsv", "c",     "cc",   "cpp", "cxx", "h",    "hh",   "hpp",   "m",
        "mm",     "swift", "rs",      "go",  "py",    "rb",   "js",  "mjs", "cjs",  "ts",   "tsx",   "jsx",
        "java",   "kt",    "kts",     "cs",  "php",   "pl",   "lua", "sh",  "bash", "zsh",  "fish",  "sql",
        "yaml",   "yml",   "toml",    "ini", "cfg",   "conf", "xml", "css", "scss", "less", "cmake", "mk",
        "gradle", "diff",  "patch",   "r",   "scala", "hs",   "ex",  "exs", "erl",  "clj",  "dart",  "vue",
        "svelte", "proto", "graphql", "tf",  "nix",   "zig",  "log"};
    return suffixes;
}

}  // namespace

PreviewKind previewKind(const QUrl& url)
{
    if (!url.isLocalFile()) return PreviewKind::remote;
    const QString path = url.toLocalFile();
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    const QString name = path.section(QLatin1Char('/'), -1).toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) return PreviewKind::svg;
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown")) return PreviewKind::markdown;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return PreviewKind::html;
    if (name.contains(QLatin1Char('.')) && codeSuffixes().contains(suffix)) return PreviewKind::code;
    if (name == QLatin1String("makefile") || name == QLatin1String("dockerfile") ||
        name == QLatin1String("cmakelists.txt"))
        return PreviewKind::code;

    // The name first, then the content, so a renamed file still finds its renderer.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    const QString type = mime.name();
    if (type == QLatin1String("image/svg+xml")) return PreviewKind::svg;
    if (type == QLatin1String("application/pdf")) return PreviewKind::pdf;
    if (type == QLatin1String("text/html")) return PreviewKind::html;
    if (type == QLatin1String("text/markdown")) return PreviewKind::markdown;
    if (type.startsWith(QLatin1String("image/"))) return PreviewKind::image;
    if (type.startsWith(QLatin1String("video/"))) return PreviewKind::video;
    if (type.startsWith(QLatin1String("audio/"))) return PreviewKind::audio;
    if (mime.inherits(QStringLiteral("application/json")) || type == QLatin1String("text/csv"))
        return PreviewKind::code;
    if (mime.inherits(QStringLiteral("text/plain"))) return PreviewKind::text;
    return PreviewKind::other;
}

bool opensInBrowser(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace vireko
