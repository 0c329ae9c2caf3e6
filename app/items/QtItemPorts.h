// The item views' ports for the shelf model's adapter: the tiles' shared anchors and the drag out over XDND.
#pragma once

#include "app/shelf/ItemViewPorts.h"

namespace vireko {

ItemViewPorts qtItemPorts();

}  // namespace vireko
