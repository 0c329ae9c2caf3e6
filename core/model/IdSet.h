// A set of item, session or turn identifiers: the one form in which sets of ids pass between the parts of
// the shelf and the engine. Ordered, so that what is listed from it comes out the same on every run.
#pragma once

#include <QString>
#include <set>

namespace vireko {

using IdSet = std::set<QString>;

}  // namespace vireko
