// Which turn decks of a long strip are worth building: those on or near the visible part of the strip.
#pragma once

#include "core/model/ClosedRange.h"
#include "core/model/IdSet.h"

#include <QList>
#include <QString>
#include <optional>
#include <set>

namespace vireko::StripWindow {

struct Deck {
    QString id;     // the turn's identifier
    int count = 0;  // cards in the deck
    // The extent along the strip's axis as last laid out; none before the first layout.
    std::optional<ClosedRange<double>> span;
    // Folded away: takes no room in the strip.
    bool folded = false;
    bool operator==(const Deck&) const = default;
};

struct Metrics {
    double card = 0;   // length of a deck of one card
    double piled = 0;  // length of a deck of several cards in a pile
    double gap = 0;    // space between two decks
    bool operator==(const Metrics&) const = default;
};

// The decks that meet the visible span joined with the previous one, widened by one visible length on each
// side. Decks never laid out are estimated one after another; none when the visible span is not positive
// (nothing has been measured yet).
std::optional<IdSet> near(const QList<Deck>& decks, ClosedRange<double> visible,
                          std::optional<ClosedRange<double>> from, const Metrics& metrics);

}  // namespace vireko::StripWindow
