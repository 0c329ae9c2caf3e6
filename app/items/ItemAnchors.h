// Where the shelf's item tiles are on screen: each tile registers its node under its item id and display,
// and the shelf model asks for an item's frame (for the preview and compare zooms) or hit-tests presses.
#pragma once

#include "core/shelf/ShelfPorts.h"

#include <QHash>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <vector>

namespace vireko {

class Node;

class ItemAnchors final : public AnchorPort {
public:
    // Qt's global rectangles into the y-up screen space; the primary screen's by default.
    using ToScreen = std::function<Rect(const QRectF&)>;
    explicit ItemAnchors(ToScreen toScreen = {});

    static ItemAnchors& shared();

    // A node at most once per id; the newest registration comes last.
    void add(const QString& id, std::uint32_t display, const Node& node);
    void remove(const QString& id, const Node& node);
    bool contains(const QString& id) const { return anchors_.contains(id); }
    qsizetype count(const QString& id) const { return qsizetype(anchors_.value(id).size()); }
    // The ids with a tile on the display that is at least partly shown, sorted.
    QStringList shownIDs(std::uint32_t display) const;

    std::optional<Rect> frame(const QString& id, std::uint32_t display) const override;
    std::optional<QString> hit(const IdSet& ids, std::uint32_t display,
                               Point point) const override;

    // The part of the node on its canvas that is not clipped away, in Qt's global coordinates; empty when
    // the node is not shown.
    static QRectF visibleGlobalRect(const Node& node);

private:
    struct Anchor {
        const Node* node;
        std::uint32_t display;
    };
    ToScreen toScreen_;
    QHash<QString, std::vector<Anchor>> anchors_;
};

}  // namespace vireko
