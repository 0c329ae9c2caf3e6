// The small pile of cards that peeks out of a closed pill when new items arrive: the fan (the back card
// turned about a bottom corner), the stack (the back card smaller, darker, shifted up and sideways) or a
// single card with a count. The caller paints each card's content; the pile adds clip, outline, mark, glow.
#pragma once

#include "core/model/DisplayStylePosition.h"
#include "core/model/PreferenceChoices.h"

#include <QPainterPath>
#include <QSizeF>
#include <QTransform>
#include <functional>

class QPainter;

namespace vireko {

struct PeekPile {
    PeekPileStyle style = PeekPileStyle::fan;
    int count = 0;
    DisplayStylePosition edge = DisplayStylePosition::right;
    QSizeF size;
    // Multiplies every length of the decoration (not the size).
    double scale = 1;

    // Cards behind the front one: none for the count form, at most one for the others.
    int behind() const;
    // Where card `index` is drawn, within the pile's frame (origin at its top-left corner).
    QTransform cardTransform(int index) const;
    double outlineWidth() const;
    double outlineOpacity(int index) const;
    // How much darker a card behind the front is drawn (0 for the front card).
    double dimming(int index) const;
    // The badge with the count shows on the front card of the count form from two items on; else the dot.
    bool showsBadge() const;

    // Fills the card's outline (a rounded rectangle over the pile's frame) with card `index`'s content, for
    // example with an image brush, so the corners stay antialiased.
    using CardContent = std::function<void(QPainter& painter, int index, const QPainterPath& outline)>;
    void paint(QPainter& painter, const CardContent& card) const;
};

}  // namespace vireko
