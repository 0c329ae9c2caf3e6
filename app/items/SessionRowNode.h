// One session in the session sidebar: its title with, when it has new items, a badge of the dot and their
// number; below, its context (folder and branch) and start time. Highlighted when selected or hovered.
#pragma once

#include "app/canvas/Node.h"
#include "core/shelf/ShelfGroups.h"

#include <QTimeZone>
#include <functional>
#include <memory>

namespace vireko {

class TipAnchor;
struct TipFit;

class SessionRowNode : public Node {
public:
    static constexpr double verticalPadding = 5;
    static double height();

    SessionRowNode(const SessionGroup& group, int unread, bool selected, Date now, const QTimeZone& zone,
                   std::function<void()> tapped, std::function<void()> deleteItems = {});

    const QString& title() const { return title_; }
    const QString& detailLine() const { return detailLine_; }
    bool showsBadge() const { return unread_ > 0; }
    bool selected() const { return selected_; }
    bool hovering() const { return hovering_; }
    // The title font: semibold while the session has new items.
    QFont titleFont() const;
    // Whether the title or the context is cut (the tip then offers both whole).
    bool textCut() const;

    void layout() override;
    void canvasChanged() override;
    void paint(QPainter& painter) override;
    void hoverChanged(bool inside) override;
    bool pressed(const PointerEvent& event) override;
    void released(const PointerEvent& event) override;

private:
    double badgeWidth() const;
    bool titleCut() const;
    bool contextCut() const;

    QString title_;
    std::optional<QString> context_;
    QString time_;
    QString detailLine_;
    int unread_ = 0;
    bool selected_ = false;
    bool hovering_ = false;
    std::function<void()> tapped_;
    std::function<void()> delete_;
    // The title and the detail whole in a tip while either is cut.
    std::shared_ptr<TipFit> nameFit_;
    std::shared_ptr<TipFit> contextFit_;
    TipAnchor* anchor_ = nullptr;
};

}  // namespace vireko
