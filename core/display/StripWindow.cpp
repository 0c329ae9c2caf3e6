#include "core/display/StripWindow.h"

#include <algorithm>

namespace vireko::StripWindow {

std::optional<IdSet> near(const QList<Deck>& decks, ClosedRange<double> visible,
                          std::optional<ClosedRange<double>> from, const Metrics& metrics)
{
    const double length = visible.upper - visible.lower;
    if (!(length > 0)) return std::nullopt;
    double lo = visible.lower;
    double hi = visible.upper;
    if (from) {
        lo = std::min(lo, from->lower);
        hi = std::max(hi, from->upper);
    }
    const double windowLo = lo - length;
    const double windowHi = hi + length;
    const auto meets = [&](double a, double b) { return b >= windowLo && windowHi >= a; };

    IdSet chosen;
    // Where the next deck without a layout begins; how far laid-out spans move to match the current order;
    // how much wider than piles the fanned decks so far are drawn.
    double cursor = 0;
    double shift = 0;
    double excess = 0;
    for (const Deck& deck : decks) {
        if (deck.folded) {
            if (deck.span) shift += (deck.span->upper - deck.span->lower) + metrics.gap;
            continue;
        }
        double a = 0;
        double b = 0;
        if (deck.span) {
            a = deck.span->lower - shift;
            b = deck.span->upper - shift;
        } else {
            const double w = deck.count >= 2 ? metrics.piled : metrics.card;
            a = cursor;
            b = cursor + w;
            shift -= w + metrics.gap;
        }
        // Also chosen when it would come that near once the fanned decks before it closed to piles.
        if (meets(a, b) || meets(a - excess, b - excess)) chosen.insert(deck.id);
        if (deck.count >= 2) excess += std::max(0.0, (b - a) - metrics.piled);
        cursor = b + metrics.gap;
    }
    return chosen;
}

}  // namespace vireko::StripWindow
