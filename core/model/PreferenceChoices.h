// The enumerated choices of the preferences: shelf arrangement, arrival signal, glow strength, peek pile.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vireko {

enum class LayoutChoice { rail, stacks };
enum class ArrivalSignal { glow, count };
enum class GlowStrength { subtle, balanced, strong };
enum class PeekPileStyle { fan, count, stack };

inline constexpr std::array<LayoutChoice, 2> allLayoutChoices{LayoutChoice::rail, LayoutChoice::stacks};
inline constexpr std::array<ArrivalSignal, 2> allArrivalSignals{ArrivalSignal::glow, ArrivalSignal::count};
inline constexpr std::array<GlowStrength, 3> allGlowStrengths{GlowStrength::subtle, GlowStrength::balanced,
                                                              GlowStrength::strong};
inline constexpr std::array<PeekPileStyle, 3> allPeekPileStyles{PeekPileStyle::fan, PeekPileStyle::count,
                                                                PeekPileStyle::stack};

QString rawValue(LayoutChoice value);
QString rawValue(ArrivalSignal value);
QString rawValue(GlowStrength value);
QString rawValue(PeekPileStyle value);

// Exactly the case names, case-sensitive.
template <typename E>
std::optional<E> choiceFromRaw(const QString& raw);

}  // namespace vireko
