// Decks, tile rows and the whole schematic content of the previews' drawer.
#include "core/settings/MiniArrangement.h"

#include "core/display/DisplayLayout.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vireko::MiniArrangement {

namespace {

// Pictures an open drawer as a flat list of marks. marks() draws the top band if there is one,
// then hands the remaining height to the function for the layout kind. The rail and the column
// share split(), which sets a sidebar beside turns of tiles; the two stack layouts place chips and
// decks one after another, each deck posed by deck() and drawn by deckAt(). They all append to one
// Marks object, whose current clip is stamped on each mark as it is added, so a clip has to be set
// before drawing and put back afterwards.
double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// `t` is not clamped, so a spring's overshoot carries through: mix(0, 10, 1.1) gives 11.
double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Where a deck's cards stand, and how big it is, stacked or spread.
Size deckFrame(int count, bool spread, bool vertical)
{
    const Size c = ShelfMetrics::cardSizeFor(vertical);
    if (spread)
        return vertical ? Size{c.width, ShelfMetrics::stripLength(count, c.height)}
                        : Size{ShelfMetrics::stripLength(count, c.width), c.height};
    // The extra width is the part of the second card that sticks out: unlifted, deck() puts it
    // deckLift to the right.
    return vertical ? Size{c.width, ShelfMetrics::deckHeight(c.width, c.height)}
                    : Size{c.width + ShelfMetrics::deckLift, c.height};
}

// Appends marks, each clipped to the clip in force.
class Marks {
public:
    std::vector<Mark> out;
    // Empty means the marks that follow are not clipped.
    std::optional<Rect> clip;

    void add(Mark m)
    {
        // Fully faded marks are dropped here, so callers can draw both sides of a cross-fade
        // without checking its ends.
        if (m.opacity <= 0) return;
        // Replaces any clip the caller filled in, which is why the helpers leave that field empty.
        m.clip = clip;
        out.push_back(m);
    }
    void bar(double x, double y, double w, double h, Ink ink, double opacity = 1)
    {
        add({Figure::capsule, Rect(x, y, w, h), ink, opacity, h / 2, 0, {}, {}});
    }
    // A bar centred vertically in a line `line` high.
    void lineBar(double x, double y, double w, double h, double line, Ink ink, double opacity = 1)
    {
        // A bar 8 high in a line of 15 starts 3.5 below the line's top.
        bar(x, y + (line - h) / 2, w, h, ink, opacity);
    }
    void fill(const Rect& r, Ink ink, double opacity = 1)
    {
        add({Figure::rect, r, ink, opacity, 0, 0, {}, {}});
    }
    void circle(Point centre, double d, Ink ink)
    {
        add({Figure::circle, Rect(centre.x - d / 2, centre.y - d / 2, d, d), ink, 1, d / 2, 0, {}, {}});
    }
    void thumb(const Rect& r, int variant, double corner, double opacity = 1, double brightness = 0,
               double rotation = 0, Point pivot = {})
    {
        // Brightness is added to the white's opacity after the fade is multiplied in: variant 0 at
        // half opacity gives 0.2 × 0.5 = 0.1, plus the brightness.
        add({Figure::roundedRect,
             r,
             Ink::white,
             tileOpacity(variant) * opacity + brightness,
             corner,
             rotation,
             pivot,
             {}});
    }
};

// A title bar at `leading` and two round buttons at the trailing end, across a band `width` × `height`.
void header(Marks& m, double y, double width, double height, double leading)
{
    using namespace ShelfMetrics;
    m.lineBar(leading, y, 90, 8, height, Ink::secondaryText);
    // Two slots, each iconButtonSize wide, end 12 short of the trailing edge, so the centres lie
    // half a slot and one and a half slots in. The dots are 12 across.
    const double mid = y + height / 2;
    m.circle({width - 12 - iconButtonSize / 2, mid}, 12, Ink::tertiaryText);
    m.circle({width - 12 - iconButtonSize * 1.5, mid}, 12, Ink::tertiaryText);
}

// A session's chip: its title and two lines, 100 × 45.
void chip(Marks& m, double x, double y)
{
    // Lines of 15, 13 and 13 with gaps of 2 start at 0, 17 and 32 and end at 45, the height
    // sideStacks() steps by.
    m.lineBar(x, y, 84, 8, 15, Ink::primaryText);
    m.lineBar(x, y + 17, 70, 6, 13, Ink::tertiaryText);
    m.lineBar(x, y + 32, 30, 6, 13, Ink::tertiaryText);
}

// Three session rows, the selected one on a rounded fill; `selected` 0 … 1 moves the fill from the first to
// the second. The rows are as wide as their bars and sit centred in the sidebar.
void sidebar(Marks& m, double x, double y, double width, double selected)
{
    using namespace ShelfMetrics;
    static constexpr std::array<double, 3> titles{96, 70, 84};
    static constexpr std::array<double, 3> lines{104, 88, 96};
    // The second row's title is followed by a new-item dot and a short count.
    const double marker = 6 + dotSize + rowSpacing + 6;
    double widest = 0;
    std::array<double, 3> rowWidth{};
    for (size_t i = 0; i < 3; ++i) {
        // A row is as wide as the longer of its two lines plus padding on both sides; the first
        // takes 104 from its detail line, not 96 from its title.
        rowWidth[i] = std::max(titles[i] + (i == 1 ? marker : 0), lines[i]) + 2 * rowPadding;
        widest = std::max(widest, rowWidth[i]);
    }
    // Only the widest row is centred; the others share its left edge.
    const double left = x + (width - widest) / 2;
    const double s = clamp01(selected);
    for (size_t i = 0; i < 3; ++i) {
        const double top = y + hairInset + (40 + 2) * double(i);
        // At 0.25 the first row's fill has opacity 0.75 and the second's 0.25; the third row never
        // gets one.
        const double fill = i == 0 ? 1 - s : i == 1 ? s : 0;
        if (fill > 0)
            m.add({Figure::roundedRect,
                   Rect(left, top, rowWidth[i], 40),
                   Ink::selectedRow,
                   fill,
                   rowCorner,
                   0,
                   {},
                   {}});
        const double tx = left + rowPadding;
        const double ty = top + 5;
        m.lineBar(tx, ty, titles[i], 8, 15, Ink::primaryText);
        if (i == 1) {
            const double dx = tx + titles[i] + 6;
            m.circle({dx + dotSize / 2, ty + 7.5}, dotSize, Ink::accent);
            m.lineBar(dx + dotSize + rowSpacing, ty, 6, 8, 15, Ink::primaryText);
        }
        m.lineBar(tx, ty + 15 + 2, lines[i], 6, 13, Ink::tertiaryText);
    }
}

// The turns of the selected session: per turn a caption with a rule, then its tiles in rows.
void turns(Marks& m, double x, double y, double width, const std::vector<int>& items, Size thumb, int columns,
           double opacity)
{
    using namespace ShelfMetrics;
    double top = y + hairInset;
    for (size_t i = 0; i < items.size(); ++i) {
        // Captions get shorter down the list: 120 for the first turn, 90 for the second.
        const double caption = 120 - 30 * double(i);
        m.lineBar(x, top, caption, 6, captionHeight, Ink::tertiaryText, opacity);
        const double rule = x + caption + 8;
        if (x + width > rule)
            m.fill(Rect(rule, top + (captionHeight - 1) / 2, x + width - rule, 1), Ink::hairline, opacity);
        top += captionHeight + captionGap;
        int r = 0;
        // The variant adds turn, row and column, so neighbouring tiles in a row differ in shade
        // and the next row starts one shade on.
        for (const int n : turnRows(items[i], columns)) {
            for (int c = 0; c < n; ++c)
                m.thumb(Rect(x + (thumb.width + gridRowSpacing) * c, top, thumb.width, thumb.height),
                        int(i) + r + c, ShelfStyle::cardCorner, opacity);
            top += thumb.height + gridRowSpacing;
            ++r;
        }
        // The last row has already added gridRowSpacing; this swaps it for the wider or narrower
        // gridSpacing before the next caption.
        top += gridSpacing - gridRowSpacing;
    }
}

// The sidebar, a hairline, and the selected session's turns, which cross-fade when the selection changes.
void split(Marks& m, const Rect& r, double sidebarWidth, double selected, Size thumb, int columns)
{
    using namespace ShelfMetrics;
    sidebar(m, r.minX(), r.minY(), sidebarWidth, selected);
    m.fill(Rect(r.minX() + sidebarWidth, r.minY() + hairInset, 1, std::max(0.0, r.height() - 2 * hairInset)),
           Ink::hairline);
    const Rect area(r.minX() + sidebarWidth + 1, r.minY(), std::max(0.0, r.width() - sidebarWidth - 1),
                    r.height());
    // The turns are held to the area right of the hairline, within any clip already in force,
    // which is put back at the end.
    const std::optional<Rect> outer = m.clip;
    m.clip = outer ? std::optional<Rect>(area.intersection(*outer)) : std::optional<Rect>(area);
    const double s = clamp01(selected);
    const double x = area.minX() + sectionSpacing;
    const double w = area.width() - sectionSpacing;
    // Both sessions are laid out from the same corner with opposite opacities. At 0 or 1 one of
    // them has no opacity and add() leaves it out.
    turns(m, x, r.minY(), w, {3, 2}, thumb, columns, 1 - s);
    turns(m, x, r.minY(), w, {2, 1}, thumb, columns, s);
    m.clip = outer;
}

// A deck at (x, y) with its caption below; answers the room it takes along a row or down a column.
Size deckAt(Marks& m, double x, double y, int count, double fanned, double lifted, bool vertical)
{
    using namespace ShelfMetrics;
    const Deck d = deck(count, fanned, lifted, vertical);
    for (const DeckCard& c : d.cards) {
        const Rect card(x + c.offset.x, y + c.offset.y, d.card.width, d.card.height);
        // The corner is taken after the offset, in drawer points, so each card turns about its own
        // corner rather than the deck's.
        const Point pivot = vertical ? Point{card.maxX(), card.minY()} : Point{card.minX(), card.maxY()};
        m.thumb(card, c.variant, ShelfStyle::cardCorner, c.opacity, c.brightness, c.rotation, pivot);
    }
    if (d.badgeOpacity > 0) {
        // Room for a bar 7 wide, standing in for the count, with padding on both sides.
        const double w = 7 + 2 * countBadgePadding;
        const Rect badge(x + d.frame.width - countBadgeInset - w,
                         y + d.frame.height - countBadgeInset - countBadgeSize, w, countBadgeSize);
        m.add({Figure::capsule, badge, Ink::labelBackground, d.badgeOpacity, countBadgeSize / 2, 0, {}, {}});
        m.lineBar(badge.minX() + countBadgePadding, badge.minY(), 7, 8, countBadgeSize, Ink::white,
                  d.badgeOpacity);
    }
    m.lineBar(x, y + d.frame.height + captionGap, 90, 6, captionHeight, Ink::tertiaryText);
    // The caption bar is 90 wide, so a narrower deck still reserves that much and the next item in
    // a row stays clear of it.
    return {std::max(d.frame.width, 90.0), d.frame.height + captionGap + captionHeight};
}

void rail(Marks& m, const Content& c, double top)
{
    using namespace ShelfMetrics;
    const Rect r(sideInset, top + railTopInset, c.size.width - 2 * sideInset,
                 c.size.height - top - railTopInset - bottomInset);
    split(m, r, sidebarWidth, c.beat, sidebarBounds, 3);
}

void column(Marks& m, const Content& c, double top)
{
    using namespace ShelfMetrics;
    // This header starts at `top`, below any band marks() has already drawn.
    header(m, top, c.size.width, DisplayLayout::topBand, leadingInset(ShelfLayoutKind::column));
    const double y = top + DisplayLayout::topBand + 6 + topInset;
    const Rect r(sideInset, y, c.size.width - 2 * sideInset, c.size.height - y - bottomInset);
    split(m, r, gridColumnWidth, c.beat, gridCellSize, 2);
}

void stacks(Marks& m, const Content& c, double top)
{
    using namespace ShelfMetrics;
    const double y = top + stacksTopInset;
    // The items are placed without regard to the drawer's width; whatever runs past the inset is
    // cut off by this clip.
    m.clip = Rect(sideInset, y, c.size.width - 2 * sideInset, c.size.height - y - stacksBottomInset);
    double x = sideInset + hairInset;
    chip(m, x, y);
    x += chipWidth + stackSpacing;
    x += deckAt(m, x, y, 3, 0, 0, false).width + stackSpacing;
    // Only this deck follows the animation. deckAt() answers its current width, so everything
    // after it slides along as it fans out.
    x += deckAt(m, x, y, 3, c.beat, c.lifted, false).width + stackSpacing;
    x += deckAt(m, x, y, 1, 0, 0, false).width + stackSpacing;
    // The hairline has 4 on each side and is 1 wide, hence the step of 9 below.
    m.fill(Rect(x + 4, y, 1, cardSize.height + captionGap + captionHeight), Ink::hairline);
    x += 9 + stackSpacing;
    chip(m, x, y);
    x += chipWidth + stackSpacing;
    deckAt(m, x, y, 2, 0, 0, false);
    m.clip.reset();
}

void sideStacks(Marks& m, const Content& c, double top)
{
    using namespace ShelfMetrics;
    header(m, top, c.size.width, DisplayLayout::topBand, leadingInset(ShelfLayoutKind::sideStacks));
    const double clipTop = top + DisplayLayout::topBand + 6 + topInset;
    const double width = c.size.width - 2 * sideInset;
    m.clip = Rect(sideInset, clipTop, width, c.size.height - clipTop - stacksBottomInset);
    const double x = sideInset;
    double y = clipTop + hairInset;
    chip(m, x, y);
    y += 45 + stackSpacing;
    y += deckAt(m, x, y, 3, 0, 0, true).height + stackSpacing;
    // The animated deck again: its growing height pushes the later items down.
    y += deckAt(m, x, y, 3, c.beat, c.lifted, true).height + stackSpacing;
    y += deckAt(m, x, y, 1, 0, 0, true).height + stackSpacing;
    m.fill(Rect(x, y + 4, width, 1), Ink::hairline);
    y += 9 + stackSpacing;
    chip(m, x, y);
    y += 45 + stackSpacing;
    deckAt(m, x, y, 2, 0, 0, true);
    m.clip.reset();
}

}  // namespace

Deck deck(int count, double fanned, double lifted, bool vertical)
{
    // A count of zero or less is drawn as one card.
    count = std::max(1, count);
    // A single card is always spread.
    const double f = count == 1 ? 1 : fanned;
    const double l = lifted;
    // Positions use the raw `f` so they can overshoot; opacity, dimming and the badge use this
    // clamped value. At 1.05 the cards pass their places by 5% while the badge stays at 0.
    const double flat = clamp01(f);
    const Size c = ShelfMetrics::cardSizeFor(vertical);
    const double step = ShelfMetrics::deckLift + Motion::deckOffset * l;
    const double tilt = ShelfMetrics::deckExtraTilt + Motion::deckTilt * l;
    const double gap = ShelfMetrics::deckGap;
    // Stacked, only two cards show; the others come in as the deck spreads.
    const int shown = flat > 0 ? count : std::min(count, 2);
    Deck d;
    d.card = c;
    // Runs from the back so that card 0, the front one, is added last and painted on top.
    for (int i = shown - 1; i >= 0; --i) {
        DeckCard card;
        card.variant = i;
        // Only the front card changes brightness, as the deck lifts, and the effect fades out as
        // it spreads: fully lifted and half fanned gives half of deckDim.
        card.brightness = i == 0 ? Motion::deckDim * clamp01(l) * (1 - flat) : 0;
        const Point spread = vertical ? Point{0, i * (c.height + gap)} : Point{i * (c.width + gap), 0};
        // Cards from the third on have no stacked place, so they fade in where they will finally
        // lie.
        if (i >= 2) {
            card.offset = spread;
            card.opacity = flat;
        } else {
            const Point stacked = vertical ? Point{-2.0 * i, step * i} : Point{step * i, -2.0 * i};
            // Half fanned in a row, card 1 is midway between `step` and its spread x, and its y
            // has gone from -2 to -1. Card 0 stays at the origin without rotation throughout.
            card.offset = {mix(stacked.x, spread.x, f), mix(stacked.y, spread.y, f)};
            card.rotation = mix(vertical ? -tilt * i : tilt * i, 0, f);
        }
        d.cards.push_back(card);
    }
    const Size stacked = deckFrame(count, false, vertical);
    const Size spread = deckFrame(count, true, vertical);
    // The frame blends with the same `f` as the cards, so the room deckAt() reports keeps pace
    // with them.
    d.frame = {mix(stacked.width, spread.width, f), mix(stacked.height, spread.height, f)};
    d.badgeOpacity = 1 - flat;
    return d;
}

std::vector<int> turnRows(int items, int columns)
{
    columns = std::max(1, columns);
    std::vector<int> rows;
    // Five items in three columns give 3 and 2; zero or fewer give no rows.
    for (int left = std::max(0, items); left > 0; left -= columns)
        rows.push_back(std::min(columns, left));
    return rows;
}

double tileOpacity(int variant)
{
    static constexpr double shades[] = {0.2, 0.14, 0.17};
    // The absolute value keeps the index in range for a negative variant: -4 gives index 1, so
    // 0.14.
    return shades[std::abs(variant) % 3];
}

std::vector<Mark> marks(const Content& content)
{
    Marks m;
    double top = 0;
    // Without a band `top` stays 0, whatever bandTop holds.
    if (content.band > 0) {
        header(m, content.bandTop, content.size.width, content.band,
               ShelfMetrics::leadingInset(content.kind));
        top = content.bandTop + content.band;
    }
    switch (content.kind) {
        case ShelfLayoutKind::rail:
            rail(m, content, top);
            break;
        case ShelfLayoutKind::column:
            column(m, content, top);
            break;
        case ShelfLayoutKind::stacks:
            stacks(m, content, top);
            break;
        case ShelfLayoutKind::sideStacks:
            sideStacks(m, content, top);
            break;
    }
    // A member is not moved on return by itself; the explicit move avoids copying the list.
    return std::move(m.out);
}

}  // namespace vireko::MiniArrangement
