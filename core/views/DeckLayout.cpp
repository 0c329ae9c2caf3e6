#include "core/views/DeckLayout.h"

#include "core/display/DrawerGrowth.h"
#include "core/motion/ShelfMetrics.h"

#include <algorithm>

namespace vireko {

Size DeckLayout::cardSize() const
{
    return ShelfMetrics::cardSizeFor(vertical);
}

double DeckLayout::cardLength() const
{
    const Size c = cardSize();
    return vertical ? c.height : c.width;
}

double DeckLayout::stackedLength() const
{
    const Size c = cardSize();
    // Down the side strip the tilted cards need the height of the turned card plus their offsets.
    if (vertical) return ShelfMetrics::deckHeight(c.width, c.height);
    return c.width + ShelfMetrics::deckLift;
}

double DeckLayout::fannedLength(int count) const
{
    return ShelfMetrics::stripLength(std::max(count, 1), cardLength());
}

double DeckLayout::length(int count, double spread) const
{
    return mix(stackedLength(), fannedLength(count), spread);
}

Size DeckLayout::frame(int count, double spread) const
{
    const double l = length(count, spread);
    const Size c = cardSize();
    return vertical ? Size{c.width, l} : Size{l, c.height};
}

DeckLayout::Card DeckLayout::card(int index, double spread, bool lifted) const
{
    const double t = std::min(1, index);
    const double off = lifted ? liftedBehind : behind;
    const double angle = lifted ? liftedTilt : tilt;
    Card c;
    c.along = mix(off * t, (cardLength() + ShelfMetrics::deckGap) * index, spread);
    c.against = mix(-rise * t, 0, spread);
    c.degrees = mix(t * angle, 0, spread);
    c.brightness = index == 0 && lifted ? liftedBrightness : 0;
    c.hits = spread == 1 || index == 0;
    return c;
}

int DeckLayout::drawn(int count, bool built, bool dealt)
{
    if (!built) return 0;
    if (dealt || count <= stackedCards) return count;
    return stackedCards;
}

StripWindow::Metrics DeckLayout::windowMetrics() const
{
    // Down the side strip a pile is estimated with its caption, which stands below it.
    const double piled =
        vertical ? stackedLength() + ShelfMetrics::captionGap + ShelfMetrics::captionHeight : stackedLength();
    return StripWindow::Metrics{cardLength(), piled, ShelfMetrics::stackSpacing};
}

}  // namespace vireko
