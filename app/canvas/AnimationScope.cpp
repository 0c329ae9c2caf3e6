/*
 * Each thread keeps its living scopes as a stack of animation copies, so scopes must be destroyed
 * in reverse order of creation.
 */
#include "app/canvas/AnimationScope.h"

#include <vector>

namespace vireko {

namespace {
thread_local std::vector<Animation> scopes;
}

AnimationScope::AnimationScope(const Animation& animation)
{
    scopes.push_back(animation);
}

AnimationScope::~AnimationScope()
{
    scopes.pop_back();
}

std::optional<Animation> AnimationScope::current()
{
    if (scopes.empty()) return std::nullopt;
    return scopes.back();
}

}  // namespace vireko
