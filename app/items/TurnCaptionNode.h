// The caption row of one turn's section: a disclosure button (chevron, the turn's caption and, while the
// section is folded, its item count and the new-item dot) followed by a hairline to the end of the row. A
// click on the button folds or unfolds the section.
#pragma once

#include "app/canvas/Node.h"
#include "core/shelf/ShelfGroups.h"

#include <memory>

#include <functional>

namespace vireko {

// The fold chevron: points right while folded, down while open, brighter under the pointer.
namespace DisclosureChevron {
inline constexpr double width = 10;
void paint(QPainter& painter, const QRectF& frame, bool folded, bool hovering);
// Part way through a turn: 0 open (down), 1 folded (right).
void paint(QPainter& painter, const QRectF& frame, double foldedAmount, bool hovering);
}  // namespace DisclosureChevron

class Animated;
struct Animation;
class TipAnchor;
struct TipFit;

class TurnCaptionNode : public Node {
public:
    // `dot`: one of the turn's items still shows the new-item dot.
    TurnCaptionNode(const Turn& turn, bool folded, bool dot, std::function<void()> toggle,
                    std::function<void()> deleteItems = {});
    ~TurnCaptionNode() override;

    // Takes over the chevron of the caption this one replaces: a turn in progress goes on, and one that
    // was shown the other way turns from where it is with the fold's motion.
    std::unique_ptr<Animated> releaseChevron() { return std::move(turn_); }
    void continueChevron(std::unique_ptr<Animated> previous, const Animation& motion);
    // How far the chevron has turned towards folded, 0 … 1.
    double chevronTurn() const;

    // The context menu's titles: fold or unfold, then deleting the turn's items.
    static QStringList menuTitles(const Turn& turn, bool folded);

    const QString& text() const { return text_; }
    bool folded() const { return folded_; }
    bool hovering() const { return hovering_; }
    // The button's rectangle in the row; the text is cut when the row is too narrow for it.
    QRectF buttonRect() const;
    // Whether the caption text is cut off (the tip then offers it whole).
    bool textCut() const;

    void layout() override;
    void canvasChanged() override;
    void paint(QPainter& painter) override;
    bool contains(const QPointF& point) const override;
    void hoverChanged(bool inside) override;
    bool pressed(const PointerEvent& event) override;
    void released(const PointerEvent& event) override;

private:
    struct Parts {
        double textWidth = 0;  // shown
        double countX = 0;
        double countWidth = 0;
        double dotX = 0;
        double end = 0;
        bool cut = false;
    };
    Parts parts() const;

    QString text_;
    QString count_;
    int items_ = 0;
    bool folded_ = false;
    bool dot_ = false;
    bool hovering_ = false;
    std::function<void()> toggle_;
    std::function<void()> delete_;
    QStringList menu_;
    // Offers the whole caption as a tip while its text is cut.
    std::shared_ptr<TipFit> fit_;
    TipAnchor* anchor_ = nullptr;
    std::unique_ptr<Animated> turn_;
};

}  // namespace vireko
