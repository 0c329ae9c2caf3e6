#include "core/shelf/ShelfText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace vireko::shelf {

namespace {

// Moves surrogates above the rest of the upper Basic Multilingual Plane so code units sort as code points.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000) return static_cast<char16_t>(unit - 0x800);
    if (unit >= 0xD800) return static_cast<char16_t>(unit + 0x2000);
    return unit;
}

qsizetype dropTrailingSlashes(const QString& path, qsizetype end)
{
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    return end;
}

}  // namespace

int codePointCompare(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y) continue;
        return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool startsWithCharacters(const QString& text, const QString& prefix)
{
    if (!text.startsWith(prefix)) return false;
    if (text.size() == prefix.size() || prefix.isEmpty()) return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(prefix.size());
    return finder.isAtBoundary();
}

QString parentPath(const QString& path)
{
    const qsizetype end = dropTrailingSlashes(path, path.size());
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    if (slash < 0) return {};
    if (slash == 0) return QStringLiteral("/");
    return path.left(dropTrailingSlashes(path, slash));
}

}  // namespace vireko::shelf
