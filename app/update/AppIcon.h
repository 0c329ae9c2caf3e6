// The application icon: our own drawing, shared by the windows that show it beside their content.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vireko::AppIcon {

// Made once on first use: the bundled icon, else the application's window icon.
const QIcon& image();
QPixmap pixmap(int size, qreal devicePixelRatio);

}  // namespace vireko::AppIcon
