// vireko-thumbnailer: the capture engine's thumbnail helper. It reads requests (an image path, a target
// path, a size) on its standard input and answers each with one byte on its standard output; the engine
// starts several and replaces any that crashes or hangs.
#include "core/engine/ImageProbe.h"
#include "core/engine/ThumbnailWorkers.h"

#include <unistd.h>

int main()
{
    // The requests keep the socket to themselves: anything a library prints goes to standard error.
    const int channel = ::dup(0);
    if (channel < 0 || ::dup2(2, 1) < 0 || !vireko::ImageProbe::useOneThread()) return 1;
    return vireko::ThumbnailWorkers::serve(channel, channel);
}
