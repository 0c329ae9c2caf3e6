#include "core/model/PreferenceChoices.h"

namespace vireko {

QString rawValue(LayoutChoice value)
{
    return value == LayoutChoice::rail ? QStringLiteral("rail") : QStringLiteral("stacks");
}

QString rawValue(ArrivalSignal value)
{
    return value == ArrivalSignal::glow ? QStringLiteral("glow") : QStringLiteral("count");
}

QString rawValue(GlowStrength value)
{
    switch (value) {
        case GlowStrength::subtle:
            return QStringLiteral("subtle");
        case GlowStrength::balanced:
            return QStringLiteral("balanced");
        case GlowStrength::strong:
            return QStringLiteral("strong");
    }
    return {};
}

QString rawValue(PeekPileStyle value)
{
    switch (value) {
        case PeekPileStyle::fan:
            return QStringLiteral("fan");
        case PeekPileStyle::count:
            return QStringLiteral("count");
        case PeekPileStyle::stack:
            return QStringLiteral("stack");
    }
    return {};
}

namespace {

template <typename E, std::size_t N>
std::optional<E> find(const std::array<E, N>& all, const QString& raw)
{
    for (E value : all)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

}  // namespace

template <>
std::optional<LayoutChoice> choiceFromRaw<LayoutChoice>(const QString& raw)
{
    return find(allLayoutChoices, raw);
}
template <>
std::optional<ArrivalSignal> choiceFromRaw<ArrivalSignal>(const QString& raw)
{
    return find(allArrivalSignals, raw);
}
template <>
std::optional<GlowStrength> choiceFromRaw<GlowStrength>(const QString& raw)
{
    return find(allGlowStrengths, raw);
}
template <>
std::optional<PeekPileStyle> choiceFromRaw<PeekPileStyle>(const QString& raw)
{
    return find(allPeekPileStyles, raw);
}

}  // namespace vireko
