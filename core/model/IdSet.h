// A set of item, session or turn identifiers: the one form in which sets of ids pass between the parts of
// the shelf and the engine. Ordered by code point, so that what is listed from it comes out the same on
// every run and in the order the ids are stored.
#pragma once

#include "core/model/Text.h"

#include <QString>
#include <set>

namespace vireko {

struct CodePointLess {
    bool operator()(const QString& a, const QString& b) const { return text::codePointLess(a, b); }
};

using IdSet = std::set<QString, CodePointLess>;

}  // namespace vireko
