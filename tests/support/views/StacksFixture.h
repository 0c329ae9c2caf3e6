// The fixture shelf of the session-sidebar pictures as the turn stacks see it, for their pictures and
// tests.
#pragma once

#include "app/items/StacksState.h"

namespace vireko::StacksFixture {

// The same four sessions: the first has a five-card turn with new items, a three-card turn and an earlier
// turn of two; the others hold small decks. The five-card turn holds the selection, so it lies fanned.
StacksState state(Date now);

}  // namespace vireko::StacksFixture
