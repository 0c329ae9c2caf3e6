// The Unicode rules the system shares: the horizontal blank set used for trimming, the line-break set,
// letters and digits, and user-perceived characters.
#pragma once

#include <QString>
#include <QStringList>

namespace vireko::text {

// Tab and the Unicode space separators (general category Zs); line breaks are not in this set.
bool isHorizontalWhitespace(char32_t c);
// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
bool isLineBreak(char32_t c);
// Unicode letters (L*) and digits (Nd).
bool isLetterOrDigit(char32_t c);

// Removes horizontal blanks at both ends; line breaks stay.
QString trimmed(const QString& text);
// Splits at line breaks (a CR LF pair counts once) and drops empty lines.
QStringList nonEmptyLines(const QString& text);

// Orders by Unicode code point without normalising (UTF-16 code-unit order differs above the surrogates).
int codePointCompare(const QString& a, const QString& b);
inline bool codePointLess(const QString& a, const QString& b)
{
    return codePointCompare(a, b) < 0;
}

// Number of user-perceived characters (extended grapheme clusters).
qsizetype characterCount(const QString& text);
// The first `count` user-perceived characters.
QString leftCharacters(const QString& text, qsizetype count);

}  // namespace vireko::text
