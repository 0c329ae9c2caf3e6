// What fills the open drawer of one display: the header band, the body (the arrangement for the layout kind,
// or the empty-shelf notice) and the message band with the hide toast over it. A change of kind or of
// emptiness replaces the body with a fresh one, fading the old one out as a ghost.
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/Node.h"
#include "app/drawer/EmptyShelf.h"
#include "core/display/ShelfLayoutKind.h"

#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class HideToast;

// An arrangement that shows the shelf header itself, as those of the side pills do (they have no header
// band): the drawer hands it the header when it builds the arrangement.
class HeaderSlot {
public:
    virtual ~HeaderSlot() = default;
    virtual void setHeader(std::unique_ptr<Node> header) = 0;
};

class DrawerContent : public Node {
public:
    struct Input {
        ShelfLayoutKind kind = ShelfLayoutKind::rail;
        // Height of the header band at the top (0: none) and the room above it.
        double band = 0;
        double bandTop = 0;
        // Height of the message band (0 while nothing waits to be undone) and whether it lies at the top.
        double message = 0;
        bool messageOnTop = false;
        bool groupsEmpty = true;
        EmptyShelf::State empty;
        // The message of the command waiting out its undo window.
        std::optional<QString> pendingMessage;
        // This display's drawer is the open one: body changes animate only there.
        bool open = false;
        bool operator==(const Input&) const = default;
    };
    struct Actions {
        std::function<void()> undo;
        std::function<void()> clearFilters;
        std::function<void()> watchFolder;
        // Makes the arrangement for a kind; the session and item views plug in here. Without it the body
        // of a shelf with groups stays empty.
        std::function<std::unique_ptr<Node>(ShelfLayoutKind)> arrangement;
        // Makes the header for a leading inset, compact or not; without it the band stays empty.
        std::function<std::unique_ptr<Node>(bool compact, double leading)> header;
    };

    DrawerContent(FrameDriver& driver, Actions actions);
    void apply(const Input& input);
    const Input& input() const { return input_; }

    // The header band's node (none without a band), the body and the toast, for the views that fill them.
    Node* header() const { return header_; }
    Node* body() const { return body_; }
    HideToast& toast() const { return *toast_; }
    // Where the header band, the body and the message band lie in the content's coordinates.
    QRectF headerRect() const;
    QRectF bodyRect() const;
    QRectF messageRect() const;

    void layout() override;

private:
    void rebuildBody(bool animated);
    void rebuildHeader();

    FrameDriver& driver_;
    Actions actions_;
    Input input_;
    bool applied_ = false;
    Node* column_ = nullptr;
    Node* header_ = nullptr;
    Node* body_ = nullptr;
    HideToast* toast_ = nullptr;
    // The new body's fade while the old one leaves as a ghost.
    std::shared_ptr<Animated> fadeIn_;
    Node* fadeTarget_ = nullptr;
};

}  // namespace vireko
