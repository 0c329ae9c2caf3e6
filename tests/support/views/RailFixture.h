// A fixed shelf of several sessions and turns for the session-sidebar arrangement's pictures and tests.
#pragma once

#include "app/items/RailState.h"

namespace vireko::RailFixture {

// Four sessions; the first is current and has an open prompt turn with new items, a folded turn with a new
// item, and an earlier turn; the second has new items too.
RailState state(Date now);
ShelfItem item(const QString& id, const QString& session, const std::optional<QString>& prompt, Date at);
// The ids of every item of the shelf, in the order the shelf lists them.
QStringList itemIDs(const RailState& state);

}  // namespace vireko::RailFixture
