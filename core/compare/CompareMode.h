// How the compare viewer shows the versions of an image: alone, wiped against the one before, or blended.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vireko {

enum class CompareMode { step = 0, wipe = 1, difference = 2 };

// The order of the mode picker, which mode cycling follows.
inline constexpr std::array<CompareMode, 3> allCompareModes{CompareMode::step, CompareMode::wipe,
                                                            CompareMode::difference};

constexpr int rawValue(CompareMode mode)
{
    return static_cast<int>(mode);
}
// Nothing for any value but 0, 1 and 2.
std::optional<CompareMode> compareModeFromRaw(int raw);
// The name the mode picker shows; the wipe is called "Swipe".
QString title(CompareMode mode);

}  // namespace vireko
