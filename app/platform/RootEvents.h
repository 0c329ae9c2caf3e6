// The events our connection asks of the root window, added to what it already asks for, never replacing it.
#pragma once

#include "app/platform/XcbConnection.h"

namespace vireko::RootEvents {

void add(XcbConnection& connection, uint32_t mask);

}  // namespace vireko::RootEvents
