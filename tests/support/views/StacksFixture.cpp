/*
 * Copies the shelf that `RailFixture::state` builds into the stacks' own state, field by field, so
 * both arrangements show the same items; the current session and the folded turns are not carried
 * over.
 */
#include "tests/support/views/StacksFixture.h"

#include "tests/support/views/RailFixture.h"

namespace vireko::StacksFixture {

StacksState state(Date now)
{
    const RailState rail = RailFixture::state(now);
    StacksState s;
    s.groups = rail.groups;
    s.selectedItemID = rail.selectedItemID;
    s.dots = rail.dots;
    s.unread = rail.unread;
    s.open = rail.open;
    s.display = rail.display;
    s.now = rail.now;
    s.zone = rail.zone;
    return s;
}

}  // namespace vireko::StacksFixture
