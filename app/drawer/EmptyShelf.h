// The notice the drawer shows instead of the sessions when the shelf has nothing to show: why it is empty,
// and a chip button that clears the filters or lets the user watch a folder.
#pragma once

#include "app/canvas/Node.h"

#include <QString>
#include <functional>
#include <optional>

namespace vireko {

class ChipButton;

class EmptyShelf : public Node {
public:
    // What the notice depends on: a kind or only-new filter is set (a chosen project alone is no filter),
    // the agent's projects folder exists, the user watches folders.
    struct State {
        bool filtering = false;
        bool claudeFound = false;
        bool watchesFolders = false;
        bool operator==(const State&) const = default;
    };
    enum class Action { none, clearFilters, watchFolder };
    struct Notice {
        QString text;
        QString button;
        Action action = Action::none;
    };
    static Notice notice(const State& state);

    static constexpr double textWidth = 180;

    // The actions the buttons run.
    EmptyShelf(std::function<void()> clearFilters, std::function<void()> watchFolder);
    void setState(const State& state);
    const Notice& shown() const { return notice_; }
    ChipButton* button() const { return button_; }

    void layout() override;
    void paint(QPainter& painter) override;

private:
    QRectF textRect() const;

    std::function<void()> clearFilters_;
    std::function<void()> watchFolder_;
    std::optional<State> state_;
    Notice notice_;
    ChipButton* button_ = nullptr;
};

}  // namespace vireko
