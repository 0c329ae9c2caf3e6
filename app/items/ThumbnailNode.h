// The tile of one shelf item, the same in every arrangement: the card with its picture from the thumbnail
// loader, the selection ring, press feedback, dimming while its item is dragged out, clicks and double
// clicks, its own drag-out, the context menu, seen marks and its screen anchor.
//
// Arrangements make one per item and tailor it with Options; reuse a tile for another item with setItem()
// (its picture goes at once, so it never shows the old item's) and keep selected/dot current with the
// setters. The tile loads its picture when it comes onto a canvas and stops caring when it leaves.
#pragma once

#include "app/canvas/Node.h"
#include "app/items/DragLift.h"
#include "app/items/ThumbnailCard.h"
#include "core/items/ItemMenu.h"
#include "core/items/Thumbnailer.h"
#include "core/model/ShelfItem.h"

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class Animated;
class ItemAnchors;
class ItemHost;
class TipAnchor;
class VersionBadgeNode;
struct TipFit;

class ThumbnailNode : public Node {
public:
    struct Options {
        bool selected = false;
        bool dot = false;
        bool showsTitle = false;
        // Reports appearing and disappearing to the host (seen marks).
        bool tracksVisibility = true;
        // The tile's own drag starts a drag-out (off where a strip's scroller starts it).
        bool dragsOut = true;
        bool showsTip = true;
        std::uint32_t display = 0;
    };
    // Replaces the host's click handling; gets the click count.
    using TapHandler = std::function<void(int count)>;

    ThumbnailNode(ItemHost& host, ShelfItem item, QSizeF size, Options options, TapHandler onTap = {},
                  Thumbnailer* thumbnailer = nullptr, ItemAnchors* anchors = nullptr);
    ~ThumbnailNode() override;

    const ShelfItem& item() const { return item_; }
    void setItem(ShelfItem item);
    void setSelected(bool selected);
    void setDot(bool dot);
    QSizeF size() const { return size_; }
    const QImage& image() const { return image_; }
    bool isHovering() const { return hovering_; }
    bool looksPressed() const { return press_.looksPressed(); }
    // The card's picture for a drag, with DragLift::margin around it.
    QImage liftImage(double devicePixelRatio = 2) const;
    // What the context menu offers for the item.
    QList<ItemMenuEntry> menuEntries() const;
    // The anchor that offers the item's title as a tip; none outside a shelf with tips.
    const TipAnchor* tipAnchor() const { return tipAnchor_; }

    // The picture fading in, the press shrinking or held.
    bool isAnimating() const override;
    void layout() override;
    void paint(QPainter& painter) override;
    void paintOver(QPainter& painter) override;
    bool contains(const QPointF& point) const override;
    void hoverChanged(bool inside) override;
    bool pressed(const PointerEvent& event) override;
    void moved(const PointerEvent& event) override;
    void released(const PointerEvent& event) override;
    void cancelled() override;
    void canvasChanged() override;

private:
    friend class VersionBadgeNode;
    double side() const;
    void startLoad();
    void setImage(const Thumbnail& picture);
    void refreshBadge();
    void refreshLook();
    void refreshTip();
    void showMenu();
    void attach();
    void detach();
    // The card as drawn at rest for one device scale and look, kept so that a frame that only moves the tile
    // (a scroll, a fan, the drawer growing) blits it instead of clipping, scaling and setting text again.
    struct Picture {
        double scale = 0;
        bool hovering = false;
        bool dot = false;
        bool showsTitle = false;
        qint64 image = 0;
        bool operator==(const Picture&) const = default;
    };
    // The picture for the look, or null the first time a look is drawn (a card drawn once, as on the first
    // frame of an open, is not painted twice).
    const QImage* picture(const ThumbnailCard::Look& look, double scale);

    ItemHost& host_;
    ShelfItem item_;
    QSizeF size_;
    Options options_;
    TapHandler onTap_;
    Thumbnailer& thumbnailer_;
    ItemAnchors& anchors_;

    QImage image_;
    Picture pictureKey_;
    std::optional<Picture> drawnOnce_;
    QImage picture_;
    std::shared_ptr<Thumbnailer::Ticket> ticket_;
    // Callbacks of loads and of the lift state are delivered through it, and stop with it.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<Animated> pressAmount_;
    std::unique_ptr<Animated> imageOpacity_;
    bool hovering_ = false;
    TilePress press_;
    ClickCounter clicks_;
    bool attached_ = false;
    VersionBadgeNode* badge_ = nullptr;
    // Whether the drawn title is cut; the whole title is then offered as a tip.
    std::shared_ptr<TipFit> titleFit_;
    TipAnchor* tipAnchor_ = nullptr;
};

}  // namespace vireko
