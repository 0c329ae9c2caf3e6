// Text rules of the shelf logic: code-point order, whole-character prefixes and parent folders of paths.
#pragma once

#include <QString>

namespace vireko::shelf {

// Orders by Unicode code point without normalising (UTF-16 code-unit order differs above the surrogates).
int codePointCompare(const QString& a, const QString& b);
inline bool codePointLess(const QString& a, const QString& b)
{
    return codePointCompare(a, b) < 0;
}

// True when `text` begins with `prefix` and the prefix ends on a user-perceived character boundary of
// `text`, so that a combining mark after the prefix keeps the two apart.
bool startsWithCharacters(const QString& text, const QString& prefix);

// The path without its last component: "/a/b/c.png" gives "/a/b", "/a" gives "/", "c.png" gives "".
// Trailing slashes are not a component, and slashes doubled before the last component are dropped.
QString parentPath(const QString& path);

}  // namespace vireko::shelf
