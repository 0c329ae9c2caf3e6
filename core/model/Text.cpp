#include "core/model/Text.h"

#include <QChar>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace vireko::text {

bool isHorizontalWhitespace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isLineBreak(char32_t c)
{
    switch (c) {
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

bool isLetterOrDigit(char32_t c)
{
    return QChar::isLetter(c) || QChar::category(c) == QChar::Number_DecimalDigit;
}

QString trimmed(const QString& text)
{
    // Every character of both sets lies in the Basic Multilingual Plane, so code units suffice.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalWhitespace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isHorizontalWhitespace(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isLineBreak(c)) continue;
        if (i > start) lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (n > start) lines.append(text.mid(start));
    return lines;
}

namespace {

// Moves surrogates above the rest of the upper Basic Multilingual Plane so code units sort as code points.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000) return static_cast<char16_t>(unit - 0x800);
    if (unit >= 0xD800) return static_cast<char16_t>(unit + 0x2000);
    return unit;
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

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftCharacters(const QString& text, qsizetype count)
{
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        position = next;
    }
    return text.left(position);
}

}  // namespace vireko::text
