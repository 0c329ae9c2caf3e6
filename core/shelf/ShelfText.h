// Text rules of the shelf logic: code-point order and whole-character prefixes.
#pragma once

#include "core/model/Text.h"

#include <QString>

namespace vireko::shelf {

using text::codePointCompare;
using text::codePointLess;

// True when `text` begins with `prefix` and the prefix ends on a user-perceived character boundary of
// `text`, so that a combining mark after the prefix keeps the two apart.
bool startsWithCharacters(const QString& text, const QString& prefix);

}  // namespace vireko::shelf
