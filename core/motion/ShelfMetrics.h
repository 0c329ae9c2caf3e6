// The sizes of the shelf's views in points, and the few shelf-style values that are plain numbers.
#pragma once

#include "core/display/DisplayLayout.h"
#include "core/display/Geometry.h"
#include "core/display/ShelfLayoutKind.h"

#include <QString>

namespace vireko {

namespace ShelfMetrics {

// Spacing and padding.
inline constexpr double sideInset = 14;
inline constexpr double topInset = 8;
inline constexpr double bottomInset = 12;
inline constexpr double stacksBottomInset = 10;
inline constexpr double stacksTopInset = 6;
inline constexpr double stackSpacing = 14;
inline constexpr double captionGap = 6;
inline constexpr double captionHeight = 13;
inline constexpr double rowSpacing = 4;
inline constexpr double chipSpacing = 4;
inline constexpr double deckGap = 8;
inline constexpr double rowPadding = 8;
inline constexpr double rowCorner = 7;
inline constexpr double dotSize = 6;
inline constexpr double iconButtonSize = 28;
inline constexpr double hairInset = 2;
inline constexpr double menuGap = 4;
inline constexpr double menuLift = 6;
inline constexpr double railTopInset = 4;
inline constexpr double sidebarWidth = 180;
inline constexpr Size sidebarBounds{160, 120};
inline constexpr double gridColumnWidth = 148;
inline constexpr Size gridCellSize{141, 106};
inline constexpr double gridSpacing = 12;
inline constexpr double gridRowSpacing = 8;
inline constexpr double sectionSpacing = 12;
inline constexpr double chipWidth = 100;
inline constexpr double frameInset = 8;
inline constexpr double tipMaxWidth = 260;
inline constexpr Size tipPadding{9, 6};

// Cards, decks and badges.
inline constexpr Size cardSize{112, 84};
// The card of the side-stacks arrangement: fills the side-stacks column less 28, with 5 cards' edges behind.
Size verticalCardSize();
inline constexpr double deckLift = 5;
inline constexpr double deckExtraTilt = 2.5;
inline constexpr double countBadgeSize = 18;
inline constexpr double countBadgePadding = 6;
inline constexpr double countBadgeInset = 4;
inline constexpr double badgeInset = 5;
inline constexpr Size badgePadding{6, 3};
inline constexpr double badgeHeight = 20;
inline constexpr double cardTitleGap = 7;
inline constexpr double cardInset = 6;
inline constexpr double cardStroke = 1.5;
inline constexpr double placeholderGlyphShare = 0.26;
inline constexpr double placeholderGlyphMax = 22;

// The compare viewer.
inline constexpr double compareInset = 20;
inline constexpr double compareSide = 20;
inline constexpr double compareTop = 16;
inline constexpr double compareGap = 10;
inline constexpr double compareBarSide = 14;
inline constexpr double compareBottom = 16;
inline constexpr double compareSpacing = 12;
inline constexpr double compareBarSpacing = 12;
inline constexpr double compareImageCorner = 12;
inline constexpr double compareLabelWidth = 50;
inline constexpr double compareStripSmall = 7;
inline constexpr double compareStripLarge = 11;
inline constexpr double compareChipHeight = 24;
inline constexpr double comparePickerInset = 2;
inline constexpr double comparePickerCorner = 8;
inline constexpr double compareChipPadding = 6;
inline constexpr double wipeHandle = 28;
inline constexpr double compareBarPadding = 10;
inline constexpr Size compareLabelPadding{8, 3};

double leadingInset(ShelfLayoutKind kind);
// Lifts the shelf view off the bottom edge for the bottom pill.
double bottomLift(const DisplayLayout& layout);
// The card of an arrangement: the vertical card in the side stacks, else the deck card.
Size cardSizeFor(bool vertical);
// n cards of length c with 8-point gaps between them.
double stripLength(int count, double card);
// The height a deck needs for its tilted, lifted top card.
double deckHeight(double width, double height);

}  // namespace ShelfMetrics

namespace ShelfStyle {

inline constexpr double tipCorner = 8;
inline constexpr double chipCorner = 4;
inline constexpr double cardCorner = 10;
inline constexpr double wipeIconSize = 11;

// "99+" above 99, else the count in decimal.
QString countText(int count);

}  // namespace ShelfStyle

}  // namespace vireko
