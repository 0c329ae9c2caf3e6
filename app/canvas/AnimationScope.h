// The animation that the changes made while it lives carry: views that change a value inside a scope move
// it with the scope's animation, outside any scope (or inside one without animation) the value jumps.
// Scopes nest; the innermost one counts. One stack per thread.
#pragma once

#include "core/motion/Animation.h"

#include <optional>

namespace vireko {

class AnimationScope {
public:
    explicit AnimationScope(const Animation& animation);
    ~AnimationScope();
    AnimationScope(const AnimationScope&) = delete;
    AnimationScope& operator=(const AnimationScope&) = delete;

    // The innermost scope's animation; nothing outside every scope.
    static std::optional<Animation> current();
};

}  // namespace vireko
