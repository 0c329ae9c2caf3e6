// The sessions as a list beside the content of one session: the sidebar of session rows, a 1-pt hairline,
// and the caller's content for the current group, padded 12 on its leading side. Choosing another session
// replaces the content as a whole; a tap on empty space in the content column clears the item selection.
#pragma once

#include "app/items/RailState.h"

#include <functional>

namespace vireko {

class Animated;
class SessionRowNode;

// The scrolling list of session rows; a tap on a row chooses that session.
class SessionSidebarNode : public Node {
public:
    static constexpr double rowSpacing = 2;
    static constexpr double padding = 2;

    explicit SessionSidebarNode(RailActions actions) : actions_(std::move(actions)) {}
    void apply(const RailState& state);
    const std::vector<SessionRowNode*>& rows() const { return rows_; }

    void layout() override;
    bool wheel(const WheelEvent& event) override;

private:
    RailActions actions_;
    std::vector<SessionRowNode*> rows_;
    double offset_ = 0;
    double contentHeight_ = 0;
};

class SessionSplitNode : public Node {
public:
    using Content = std::function<std::unique_ptr<Node>(const SessionGroup& group)>;

    SessionSplitNode(RailActions actions, Content content);
    ~SessionSplitNode() override;
    // Rebuilds for the state; the content is made afresh only when the current group changes.
    void apply(const RailState& state, double sidebarWidth);

    SessionSidebarNode& sidebar() const { return *sidebar_; }
    // The current group's content, none without groups.
    Node* content() const { return content_; }
    QRectF contentRect() const;

    void layout() override;
    void paint(QPainter& painter) override;

private:
    class Column;

    RailActions actions_;
    Content make_;
    SessionSidebarNode* sidebar_ = nullptr;
    Node* column_ = nullptr;
    Node* content_ = nullptr;
    std::optional<QString> contentGroup_;
    double sidebarWidth_ = 180;
    std::unique_ptr<Animated> fadeIn_;
};

}  // namespace vireko
