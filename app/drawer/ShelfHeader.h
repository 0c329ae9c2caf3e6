// The row of controls along the top of the open drawer: the project switcher, a gap, the kind-filter chip
// (while a filter is on), the unread label (while there are new items), the filter button and the shelf
// menu button. It shows state and forwards presses: menu controls open their menu on the press itself,
// handing over the control's rectangle on screen; the chip clears the filters when clicked.
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/Node.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QScreen;

namespace vireko {

class ShelfHeader : public Node {
public:
    struct Input {
        // The filter's project, or "All projects".
        QString projectTitle = QStringLiteral("All projects");
        std::optional<QString> chipLabel;
        bool filtering = false;
        int activeCount = 0;
        int unreadCount = 0;
        // The project label is held to 180 pt (notch styles), not on pills.
        bool capped = true;
        // The header is on the display whose drawer is open: a change of the unread count moves the
        // controls with the fold spring there, and at once everywhere else.
        bool animated = false;
        bool operator==(const Input&) const = default;
    };
    struct Actions {
        // Each gets the pressed control's rectangle in global screen coordinates (y down).
        std::function<void(const QRectF& control)> showProjectMenu;
        std::function<void(const QRectF& control)> showFilterMenu;
        std::function<void(const QRectF& control)> showShelfMenu;
        std::function<void()> clearFilters;
    };

    ShelfHeader(bool compact, double leading, Actions actions);
    void apply(const Input& input);
    const Input& input() const { return input_; }
    bool isCompact() const { return compact_; }

    // The controls, for the panel, tests and accessibility.
    Node& projectSwitcher() const;
    Node* filterChip() const;
    Node* unreadLabel() const;
    Node& filterButton() const;
    Node& menuButton() const;
    // The project title as drawn (cut at the end when it does not fit).
    QString shownProjectTitle() const;

    void layout() override;

private:
    class Control;
    class Project;
    class Chip;
    class Unread;
    class IconButton;

    bool compact_;
    double leading_;
    Actions actions_;
    Input input_;
    Project* project_ = nullptr;
    Chip* chip_ = nullptr;
    Unread* unread_ = nullptr;
    IconButton* filterButton_ = nullptr;
    IconButton* menuButton_ = nullptr;
    // The left edges of the trailing controls and the unread label's fade, moving with the fold spring.
    std::vector<std::unique_ptr<Animated>> edges_;
    std::unique_ptr<Animated> unreadShown_;
    std::optional<Animation> pending_;
};

namespace MenuPopup {
// Where a menu of `menuHeight` opens for a control (global coordinates, y down) on a screen whose available
// area is `available`: its top 4 pt under the control, or above the control when it would reach below the
// available area, never higher than 6 pt under its top.
double top(const QRectF& control, double menuHeight, const std::optional<QRectF>& available);
// Pops the menu up under (or over) the control, at the control's left edge, with nothing preselected;
// `closed` runs when it goes away.
void open(QMenu& menu, const QRectF& control, QScreen* screen, std::function<void()> closed);
}  // namespace MenuPopup

}  // namespace vireko
