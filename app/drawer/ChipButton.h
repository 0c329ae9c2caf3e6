// The small buttons of the drawer: the chip button of the empty-shelf notice (a rounded rectangle that
// brightens under the pointer) and the toast's Undo capsule. Both run their action on a press released over
// them; hovering changes the fill at once.
#pragma once

#include "app/canvas/Node.h"

#include <QFont>
#include <functional>

namespace vireko {

class ChipButton : public Node {
public:
    enum class Look { chip, undo };

    ChipButton(QString title, std::function<void()> action, Look look = Look::chip);

    // The size the button asks for: its text padded 10 pt on each side, 22 pt high.
    QSizeF idealSize() const;
    QString title() const { return title_; }
    bool isHovering() const { return hovering_; }
    QFont font() const;
    QColor fill() const;

    void paint(QPainter& painter) override;
    void hoverChanged(bool inside) override;
    bool pressed(const PointerEvent& event) override;
    void released(const PointerEvent& event) override;

private:
    QString title_;
    std::function<void()> action_;
    Look look_;
    bool hovering_ = false;
};

}  // namespace vireko
