// The geometry of one turn's deck in the turn stacks: its length along the strip between stacked and
// fanned, where each card lies and how it tilts, which cards are drawn, and the numbers by which the strip
// estimates decks it has not laid out yet.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/StripWindow.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

namespace vireko {

struct DeckLayout {
    // Cards behind the top card peek out this far along the strip, and this far more while lifted.
    static constexpr double behind = ShelfMetrics::deckLift;
    static constexpr double liftedBehind = ShelfMetrics::deckLift + Motion::deckOffset;
    // ... and this far against the axis (up in the horizontal strip, left in the vertical one).
    static constexpr double rise = 2;
    static constexpr double tilt = ShelfMetrics::deckExtraTilt;
    static constexpr double liftedTilt = ShelfMetrics::deckExtraTilt + Motion::deckTilt;
    static constexpr double liftedBrightness = Motion::deckDim;
    // A stacked deck draws at most this many cards until it is dealt out.
    static constexpr int stackedCards = 2;

    // Where a card lies in the deck's frame: moved `along` the strip and `against` it, turned by
    // `degrees` (clockwise about the bottom-leading corner in the horizontal strip, counter-clockwise about
    // the top-trailing corner in the vertical one), brightened, and whether it takes the pointer.
    struct Card {
        double along = 0;
        double against = 0;
        double degrees = 0;
        double brightness = 0;
        bool hits = false;
        bool operator==(const Card&) const = default;
    };

    bool vertical = false;

    Size cardSize() const;
    // The card's length along the strip: 112 across a wide drawer, 128 down a side one.
    double cardLength() const;
    double stackedLength() const;
    double fannedLength(int count) const;
    // Between the two by `spread` (0 stacked, 1 fanned).
    double length(int count, double spread) const;
    // The deck's frame without its caption.
    Size frame(int count, double spread) const;
    Card card(int index, double spread, bool lifted) const;
    // How many of `count` cards the deck draws.
    static int drawn(int count, bool built, bool dealt);

    // The strip's estimate of a deck it has not laid out: a single card, a pile, and the gap between decks.
    StripWindow::Metrics windowMetrics() const;
};

}  // namespace vireko
