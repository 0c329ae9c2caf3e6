// Fixed displays and shelf values that the pictures, the frame benchmark and the tests draw the drawer
// from: a notched laptop screen and a plain external screen, in every display style.
#pragma once

#include "app/drawer/ShelfView.h"
#include "core/display/DisplayLayout.h"

#include <QImage>
#include <QString>
#include <vector>

namespace vireko::DrawerFixture {

inline constexpr std::uint32_t display = 1;

// 1512 × 982 with a 200 × 32 notch in the middle of its top edge, menu bar 37 pt.
DisplayLayout notch();
// 1920 × 1080 without a notch: the virtual notch.
DisplayLayout hoverNotch();
// The same screen with the pill on one side.
DisplayLayout pill(PillSide side);

// The values of a closed shelf with `unread` new items.
ShelfViewInput closed(const DisplayLayout& layout, int unread = 0, ArrivalSignal signal = ArrivalSignal::glow);
ShelfViewInput open(const DisplayLayout& layout);

// A thumbnail-like picture: a soft diagonal gradient with a few shapes, different for each seed.
QImage thumbnail(int seed, QSize size = QSize(264, 198));
// Writes `count` thumbnails as PNG files into a folder and answers their paths.
std::vector<QString> writeThumbnails(const QString& folder, int count);

}  // namespace vireko::DrawerFixture
