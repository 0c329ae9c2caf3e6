// Qt's raster engine splits a large fill or image draw across the process's global thread pool, a task for
// every 64 rows, and the pool has a thread for every processor: on a machine of many processors a frame of
// the drawer wakes a dozen threads for a few rows each, which costs more than it saves. A couple of threads
// keep most of the gain. Nothing else of ours runs on that pool.
#pragma once

namespace vireko::PaintThreads {

inline constexpr int count = 2;

// Call once, after the application object is made.
void limit();

}  // namespace vireko::PaintThreads
