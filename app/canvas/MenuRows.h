// Rows of our own menus that say more than a title: a count after the title in the secondary colour with
// tabular digits, and a destructive row (one that deletes) whose title is drawn in red. The rows stay plain
// menu actions (keys, check marks, highlight and accessibility are the toolkit's); only their text is drawn
// by a style of our own that a menu takes with use().
#pragma once

#include <QString>
#include <optional>

class QAction;
class QColor;
class QMenu;
class QPalette;

namespace vireko::MenuRows {

// The action's text becomes the title, two spaces and the count, which is what accessibility reads.
void setCount(QAction* action, const QString& title, int count);
std::optional<int> count(const QAction* action);
void setDestructive(QAction* action, bool destructive = true);
bool isDestructive(const QAction* action);

// Makes the menu draw such rows (a submenu needs its own call). The style lives as long as the application.
void use(QMenu* menu);

// The colours the rows are drawn in, for a row shown highlighted or not.
QColor countColour(const QPalette& palette, bool highlighted);
QColor destructiveColour(const QPalette& palette, bool highlighted);

}  // namespace vireko::MenuRows
