// What the windows of the running program look like to the X server and to Qt, for the test-only state
// query: screens, panels and their shapes, the preview and compare windows, the tiles on screen and a
// running drag-out.
#pragma once

#include <QJsonObject>

namespace vireko {

class AppDelegate;

QJsonObject windowTestState(AppDelegate& delegate);

}  // namespace vireko
