// The header of one session in the turn stacks: the disclosure chevron and the session's title (one button
// that folds or unfolds the session), the item count while folded, the context and start time, and the
// count of new items; a tip with the full texts when the title or the context is cut, and a context menu
// that folds or deletes the session's items.
#pragma once

#include "app/canvas/Node.h"
#include "core/shelf/ShelfGroups.h"

#include <QTimeZone>
#include <functional>
#include <memory>

namespace vireko {

class TipAnchor;
struct TipFit;

class SessionChipNode : public Node {
public:
    static constexpr double lineSpacing = 2;
    static constexpr double newLineLead = 2;

    SessionChipNode(const SessionGroup& group, bool folded, int unread, Date now, const QTimeZone& zone,
                    std::function<void()> toggle, std::function<void()> deleteItems = {});

    // "1 item", else the count and " items"; only while folded.
    static QString itemCountText(int count);
    // The context menu's titles, in order (the divider left out).
    static QStringList menuTitles(bool folded);

    bool folded() const { return folded_; }
    const QString& title() const { return title_; }
    // The chip's lines as shown, top to bottom: title, count (folded), context, time, new count.
    QStringList lines() const;
    const QString& tipDetail() const { return detailLine_; }
    bool textCut() const;
    bool hovering() const { return hovering_; }
    // The chip's own height at any width.
    double height() const;
    QRectF titleRect() const;

    void layout() override;
    void canvasChanged() override;
    void paint(QPainter& painter) override;
    bool contains(const QPointF& point) const override;
    bool pressed(const PointerEvent& event) override;
    // The title line's button: a click there folds or unfolds the session.
    Node& titleButton() const { return *button_; }

private:
    class TitleButton;
    bool titleCut() const;
    bool contextCut() const;
    void showMenu(const QPointF& at);

    QString title_;
    std::optional<QString> context_;
    QString time_;
    QString detailLine_;
    bool folded_ = false;
    int items_ = 0;
    int unread_ = 0;
    bool hovering_ = false;
    std::function<void()> toggle_;
    std::function<void()> delete_;
    std::shared_ptr<TipFit> nameFit_;
    std::shared_ptr<TipFit> contextFit_;
    TipAnchor* anchor_ = nullptr;
    Node* button_ = nullptr;
};

}  // namespace vireko
