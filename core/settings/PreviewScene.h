// The settings previews' scenes as data: where each picture looks (its viewport), where its pointer goes,
// and the steps of its loop (field changes, each with its animation, then a wait), from the scene's inputs.
#pragma once

#include "core/display/ShelfLayoutKind.h"
#include "core/model/PreferenceChoices.h"
#include "core/motion/Animation.h"
#include "core/motion/Motion.h"
#include "core/settings/PreviewDisplay.h"

#include <QString>
#include <vector>

namespace vireko {

// The picture's fixed size, points.
inline constexpr Size previewSize{160, 100};

enum class SceneField {
    progress,
    trailing,
    glow,
    count,
    peeking,
    beat,
    lifted,
    pressed,
    escaping,
    pointing,
    pointerX,
    pointerY
};

struct SceneChange {
    SceneField field;
    double value;
    // None: the field jumps.
    Animation animation;
    bool operator==(const SceneChange&) const = default;
};

struct SceneStep {
    std::vector<SceneChange> changes;
    // Seconds before the next step, not yet multiplied by the motion scale.
    double wait = 0;
    bool operator==(const SceneStep&) const = default;
};

// A scene: its opening steps (the reset, and either the still picture or the first beat), then the steps
// repeated while it plays. A still scene has no repeated steps.
struct SceneScript {
    std::vector<SceneStep> start;
    std::vector<SceneStep> loop;
    // Seconds of one time round the loop, unscaled.
    double loopLength() const;
};

namespace LayoutScene {
MiniSpace space(const PreviewDisplay& display, ShelfLayoutKind kind);
// The pointer over the first (or next) session row, or the top card of the second deck, in picture points.
Point pointerTarget(const PreviewDisplay& display, ShelfLayoutKind kind, const MiniSpace& space, bool next);
Point restPoint(const MiniSpace& space);
Point keyPoint(const MiniSpace& space);
QString detail(const PreviewDisplay& display, ShelfLayoutKind kind);
SceneScript script(const PreviewDisplay& display, LayoutChoice layout, const PlayKey& key,
                   const Motion::Context& c = Motion::Context::current());
}  // namespace LayoutScene

namespace SignalScene {
struct Input {
    ArrivalSignal signal = ArrivalSignal::glow;
    GlowStrength strength = GlowStrength::balanced;
    int pulses = 1;
    bool pillPreview = false;
};
MiniSpace space(const PreviewDisplay& display);
QString detail(const PreviewDisplay& display, const Input& in);
SceneScript script(const PreviewDisplay& display, const Input& in, const PlayKey& key,
                   const Motion::Context& c = Motion::Context::current());
}  // namespace SignalScene

namespace StyleScene {
struct Input {
    LayoutChoice layout = LayoutChoice::rail;
    int dwellMs = 120;
    bool hover = true;
};
MiniSpace space(const PreviewDisplay& display);
// The pointer on the hot zone, kept inside the picture.
Point pointerTarget(const PreviewDisplay& display, const MiniSpace& space);
Point restPoint(const MiniSpace& space);
Point keyPoint(const MiniSpace& space);
QString detail(const PreviewDisplay& display, const Input& in);
SceneScript script(const PreviewDisplay& display, const Input& in, const PlayKey& key,
                   const Motion::Context& c = Motion::Context::current());
}  // namespace StyleScene

}  // namespace vireko
