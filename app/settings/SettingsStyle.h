// Colours, sidebar metrics and tinted icons of the settings window.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace vireko {

namespace SettingsColors {

// Whether the desktop's palette is a dark one: the window colour is darker than mid grey.
bool isDark();
QColor dynamic(QColor light, QColor dark);

QColor windowBackground();
QColor sidebarFill();
QColor sidebarBorder();
QColor selectedRow();
QColor primaryText();
QColor secondaryText();
QColor tertiaryText();
// The grouped sections of a pane and the lines between their rows.
QColor groupFill();
QColor groupBorder();
QColor separator();
QColor accent();
QColor orange();
QColor green();

}  // namespace SettingsColors

namespace SidebarMetrics {

inline constexpr double inset = 8;
inline constexpr double width = 219;
inline constexpr double cornerRadius = 14;
inline constexpr double rowHeight = 40;
inline constexpr double rowContentHeight = 36;
inline constexpr double rowPadding = 10;
inline constexpr double tileSize = 23;
inline constexpr double tileCornerRadius = 6;
inline constexpr double rowSpacing = 9;
inline constexpr double contentLeading = 16;
inline constexpr double iconSize = 36;
inline constexpr double iconInset = iconSize * 100.0 / 1024.0;

}  // namespace SidebarMetrics

namespace SettingsIcons {

// One of our symbols (":/vireko/settings/icons/<name>.svg") drawn in one colour.
QPixmap tinted(const QString& name, int size, const QColor& colour, qreal devicePixelRatio);
QIcon icon(const QString& name, const QColor& colour, int size = 16);

}  // namespace SettingsIcons

}  // namespace vireko
