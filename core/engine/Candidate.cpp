#include "core/engine/Candidate.h"

namespace vireko {

size_t qHash(const ArtifactInfo& info, size_t seed)
{
    seed = qHashMulti(seed, info.id, info.url);
    for (const auto* field : {&info.title, &info.path})
        seed = *field ? qHashMulti(seed, true, **field) : qHashMulti(seed, false);
    return seed;
}

}  // namespace vireko
