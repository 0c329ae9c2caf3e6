#include "core/engine/ItemFilter.h"

#include "core/model/Text.h"

#include <fnmatch.h>
#include <QFile>

using namespace Qt::StringLiterals;

namespace vireko {

ItemFilter::ItemFilter(QStringList ignoreGlobs, std::optional<Date> oldest, KindSet kinds,
                       QSet<QString> extraExtensions, bool outsideProjectOnly)
    : ignoreGlobs(std::move(ignoreGlobs)),
      oldest(oldest),
      kinds(std::move(kinds)),
      extraExtensions(std::move(extraExtensions)),
      outsideProjectOnly(outsideProjectOnly)
{
}

Verdict ItemFilter::accepts(const FilterInput& input) const
{
    if (!input.kind) return Verdict::reject(u"not a file type the shelf shows"_s);
    const ShelfItemKind kind = *input.kind;
    // A file only has kind `file` when its extension is one the user added, so it is always shown.
    if (kind != ShelfItemKind::file && !kinds.contains(kind))
        return Verdict::reject(rawValue(kind) + u" is turned off in Settings"_s);
    if (oldest && input.createdAt < *oldest) return Verdict::reject(u"older than retention"_s);
    if (input.sourcePath) {
        const QByteArray path = QFile::encodeName(*input.sourcePath);
        for (const QString& pattern : ignoreGlobs)
            if (::fnmatch(QFile::encodeName(pattern).constData(), path.constData(), 0) == 0)
                return Verdict::reject(u"matches VIREKO_IGNORE_GLOBS "_s + pattern);
    }
    if (outsideProjectOnly && input.source != Source::folder && input.projectFolder && input.sourcePath &&
        isInside(*input.sourcePath, *input.projectFolder))
        return Verdict::reject(u"inside the session's project folder"_s);
    if (kind == ShelfItemKind::artifact) return Verdict::accept();
    if (input.byteCount < minBytes) return Verdict::reject(u"under %1 bytes"_s.arg(minBytes));
    if (kind == ShelfItemKind::image) {
        // Vector images have no pixel size to measure.
        if (input.fileExtension.toLower() == u"svg"_s) return Verdict::accept();
        if (!input.pixelWidth || !input.pixelHeight) return Verdict::reject(u"unreadable image"_s);
        if (*input.pixelWidth < minPixels || *input.pixelHeight < minPixels)
            return Verdict::reject(u"smaller than %1 px"_s.arg(minPixels));
    }
    return Verdict::accept();
}

QStringList ItemFilter::globs(const Env::Environment& env)
{
    QStringList patterns;
    const auto value = Env::string(u"VIREKO_IGNORE_GLOBS"_s, env);
    if (!value) return patterns;
    for (const QString& piece : value->split(u',', Qt::SkipEmptyParts)) {
        const QString pattern = text::trimmed(piece);
        if (!pattern.isEmpty()) patterns.append(pattern);
    }
    return patterns;
}

bool ItemFilter::isInside(const QString& path, const QString& folder)
{
    const QStringView base = folder.endsWith(u'/') ? QStringView(folder).chopped(1) : QStringView(folder);
    if (base.size() < 2) return false;
    if (!path.startsWith(base)) return false;
    return path.size() == base.size() || path[base.size()] == u'/';
}

}  // namespace vireko
