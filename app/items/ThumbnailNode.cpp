// The shelf's item tile.
#include "app/items/ThumbnailNode.h"

#include "app/canvas/Animated.h"
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/MenuRows.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "app/items/ItemAnchors.h"
#include "app/items/ItemHost.h"
#include "app/items/ThumbnailCard.h"
#include "core/motion/Motion.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleHints>
#include <QTimer>
#include <cmath>

namespace vireko {

// The clickable version count of an image with versions to compare.
class VersionBadgeNode final : public Node {
public:
    // The badge is a child of the tile it refers to and reads the tile's host and item through
    // this reference.
    explicit VersionBadgeNode(ThumbnailNode& tile) : tile_(tile) { setAccessibleRole(QAccessible::Button); }
    void setCount(qsizetype count)
    {
        count_ = count;
        setAccessibleName(QString::number(count) + QStringLiteral(" versions"));
        // The frame follows the count, since more digits need a wider badge.
        setFrame(ThumbnailCard::versionBadgeRect(count));
        update();
    }
    bool isHovering() const { return hovering_; }

    void paint(QPainter& painter) override
    {
        painter.save();
        // versionBadgeRect is in the tile's coordinates, while painting starts at this node's own
        // corner. Shifting back by the frame's corner cancels the inset, which would otherwise be
        // applied twice.
        painter.translate(-frame().topLeft());
        ThumbnailCard::paintVersionBadge(painter, count_, hovering_);
        painter.restore();
    }
    void hoverChanged(bool inside) override
    {
        hovering_ = inside;
        update();
    }
    bool pressed(const PointerEvent& event) override { return event.button == Qt::LeftButton; }
    void released(const PointerEvent& event) override
    {
        // A release outside the badge does nothing, so a press can be called off by moving away.
        // The item is read now, not at the press.
        if (contains(event.position)) tile_.host_.compareTapped(tile_.item_);
    }

private:
    ThumbnailNode& tile_;
    qsizetype count_ = 0;
    bool hovering_ = false;
};

namespace {

QImage toImage(const Thumbnail& picture)
{
    // A missing picture, an empty size or a buffer too short for width x height x 4 bytes gives a
    // null image, which the tile draws as its symbol. Without the length check QImage would read
    // past the end of the buffer.
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() < 4 * picture->width * picture->height)
        return {};
    // This QImage only refers to the thumbnail's bytes. The conversion to another format makes a
    // copy that owns its pixels, so the result may outlive the picture.
    const QImage view(reinterpret_cast<const uchar*>(picture->rgba.constData()), int(picture->width),
                      int(picture->height), int(4 * picture->width), QImage::Format_RGBA8888);
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool canCompare(const ShelfItem& item)
{
    // A comparison needs two versions, so an image with one gets no badge.
    return item.kind == ShelfItemKind::image && item.versionCount() >= 2;
}

}  // namespace

ThumbnailNode::ThumbnailNode(ItemHost& host, ShelfItem item, QSizeF size, Options options, TapHandler onTap,
                             Thumbnailer* thumbnailer, ItemAnchors* anchors)
    : host_(host),
      item_(std::move(item)),
      size_(size),
      options_(options),
      onTap_(std::move(onTap)),
      thumbnailer_(thumbnailer ? *thumbnailer : Thumbnailer::shared()),
      anchors_(anchors ? *anchors : ItemAnchors::shared()),
      context_(std::make_unique<QObject>()),
      titleFit_(std::make_shared<TipFit>())
{
    setFrame(QRectF(QPointF(), size_));
    setAccessibleRole(QAccessible::Button);
    // A tile made after its item was decoded at this size shows it on the first frame.
    image_ = toImage(thumbnailer_.cached(item_.id, side()));
    // With context_ as the receiver, the connection ends when the tile is destroyed, and the
    // lambda cannot run on a dead tile.
    QObject::connect(&DragLift::shared(), &DragLift::liftedChanged, context_.get(),
                     [this] { refreshLook(); });
    refreshBadge();
    refreshLook();
}

ThumbnailNode::~ThumbnailNode()
{
    // The hover record draws this card; it must not outlive it.
    std::optional<DragLift::Hover>& hover = DragLift::shared().hover;
    // The record is cleared only if it is this tile's own; another tile may have replaced it
    // since.
    if (hover && hover->owner == this) hover.reset();
    detach();
}

double ThumbnailNode::side() const
{
    // The cache lookup and the load request both use this size, so a picture that was requested
    // can be found again by the next tile of the same size.
    return Thumbnailer::pixels(Size{size_.width(), size_.height()});
}

void ThumbnailNode::setItem(ShelfItem item)
{
    const bool other = item.id != item_.id;
    // The old item must be signed off before item_ changes, because detach uses its id for the
    // anchors, the host and the running load. With an unchanged id, the registration, the load and
    // the picture all stay.
    if (other) detach();
    item_ = std::move(item);
    if (other) {
        // Never the old item's picture, not even for a frame.
        image_ = toImage(thumbnailer_.cached(item_.id, side()));
        // Off the canvas nothing is registered or loaded; canvasChanged does that when the tile is
        // placed on one.
        if (canvas()) attach();
    }
    refreshBadge();
    refreshLook();
    refreshTip();
    update();
}

void ThumbnailNode::setSelected(bool selected)
{
    if (selected == options_.selected) return;
    options_.selected = selected;
    refreshLook();
    update();
}

void ThumbnailNode::setDot(bool dot)
{
    if (dot == options_.dot) return;
    options_.dot = dot;
    update();
}

void ThumbnailNode::refreshBadge()
{
    if (canCompare(item_)) {
        // The badge node is made once and then reused, and its count is set on each call so that
        // it follows the item. When the item can no longer be compared, the node is taken out and
        // the pointer cleared with it.
        if (!badge_) badge_ = &add<VersionBadgeNode>(*this);
        badge_->setCount(item_.versionCount());
    } else if (badge_) {
        take(*badge_);
        badge_ = nullptr;
    }
}

void ThumbnailNode::refreshLook()
{
    setAccessibleName(ItemText::accessibleLabel(item_));
    setAccessibleSelected(options_.selected);
    // The tile whose item is being dragged is dimmed. The comparison is by id, so each tile
    // showing that item dims.
    const auto& lifted = DragLift::shared().liftedID();
    setOpacity(lifted && *lifted == item_.id ? DragLift::dimmedOpacity : 1.0);
}

void ThumbnailNode::refreshTip()
{
    TipCenter* center = canvas() ? shelfTips(*this) : nullptr;
    // Off the canvas there is no tip center. An anchor made earlier is still configured, with a
    // null center; without one there is nothing to do.
    if (!center && !tipAnchor_) return;
    if (!tipAnchor_) tipAnchor_ = &add<TipAnchor>();
    tipAnchor_->setFrame(bounds());
    // With the title drawn, the tip comes only while the title is cut; without it, whenever the pointer
    // rests on the tile.
    std::vector<std::shared_ptr<TipFit>> fits;
    if (options_.showsTitle) {
        // Called only for whether the title is cut; the rectangle is not used. The result goes
        // into titleFit_, which the anchor shares.
        ThumbnailCard::titleCapsule(item_.title, size_, &titleFit_->cut);
        fits.push_back(titleFit_);
    }
    tipAnchor_->configure({item_.title, std::nullopt, ShelfStyle::captionFont()}, std::move(fits),
                          ThumbnailCard::titleOrigin, TipAnchor::Edge::bottom, options_.showsTip, center);
}

QList<ItemMenuEntry> ThumbnailNode::menuEntries() const
{
    return ItemMenu::entries(item_);
}

QImage ThumbnailNode::liftImage(double devicePixelRatio) const
{
    return ThumbnailCard::bitmap(item_, size_, image_, options_.showsTitle, options_.dot, DragLift::margin,
                                 devicePixelRatio);
}

void ThumbnailNode::attach()
{
    // The flag keeps the calls to anchors and host in pairs: a second attach adds nothing, and a
    // detach followed by the destructor reports disappeared once.
    if (attached_) return;
    attached_ = true;
    anchors_.add(item_.id, options_.display, *this);
    if (options_.tracksVisibility) host_.appeared(item_.id, options_.display);
    startLoad();
}

void ThumbnailNode::detach()
{
    if (!attached_) return;
    attached_ = false;
    anchors_.remove(item_.id, *this);
    if (options_.tracksVisibility) host_.disappeared(item_.id, options_.display);
    // The load is cancelled with the registration, so a tile taken off the canvas does not wait
    // for a picture.
    if (ticket_) ticket_->cancel();
    ticket_.reset();
}

void ThumbnailNode::canvasChanged()
{
    if (canvas()) {
        // The animated values need the canvas's driver, so they exist only while the tile is on a
        // canvas; code that also runs without one checks them for null. They are made before
        // attach, because a picture that arrives uses imageOpacity_.
        pressAmount_ = std::make_unique<Animated>(driver(), 0);
        imageOpacity_ = std::make_unique<Animated>(driver(), 1);
        attach();
        refreshTip();
    } else {
        detach();
        pressAmount_.reset();
        imageOpacity_.reset();
    }
}

void ThumbnailNode::startLoad()
{
    // A picture from the cache makes the request unnecessary.
    if (!image_.isNull()) return;
    const QString id = item_.id;
    ticket_ = thumbnailer_.request({item_, host_.thumbPath(id), side()}, context_.get(),
                                   [this, id](Thumbnail picture) {
                                       // A reply for an item this tile no longer shows is dropped.
                                       if (id != item_.id) return;
                                       setImage(picture);
                                   });
}

void ThumbnailNode::setImage(const Thumbnail& picture)
{
    ticket_.reset();
    image_ = toImage(picture);
    // A failed load leaves the symbol in place and starts no fade.
    if (image_.isNull()) return;
    if (imageOpacity_) {
        const bool onOpenDrawer = host_.openScreen() == options_.display;
        // On the open drawer the picture starts at 0 and fades in over the symbol. On other
        // displays it is there at once.
        imageOpacity_->jump(onOpenDrawer ? 0 : 1);
        if (onOpenDrawer) imageOpacity_->animate(1, Motion::tipFade());
    }
    update();
}

bool ThumbnailNode::isAnimating() const
{
    // A held press counts as well, even after its animation has come to rest.
    return (imageOpacity_ && imageOpacity_->isMoving()) || (pressAmount_ && pressAmount_->isMoving()) ||
           press_.isDown();
}

void ThumbnailNode::layout()
{
    const double amount = pressAmount_ ? pressAmount_->value() : (press_.looksPressed() ? 1 : 0);
    double scale = 1;
    // Amount 0 gives scale 1 and amount 1 gives pressScale; if pressScale were 0.9, half a press
    // would give 0.95. With reduced motion the scale stays 1 and paintOver darkens the tile
    // instead.
    if (!Motion::reduceMotion()) scale = 1 - (1 - Motion::pressScale) * amount;
    const QPointF centre(size_.width() / 2, size_.height() / 2);
    QTransform t;
    // Moving the centre to the origin and back makes the tile shrink towards its middle. At scale
    // 1 the two moves cancel out to the identity, which paint requires before it uses the kept
    // picture.
    t.translate(centre.x(), centre.y());
    t.scale(scale, scale);
    t.translate(-centre.x(), -centre.y());
    if (t != transform()) setTransform(t);
    if (tipAnchor_) tipAnchor_->setFrame(bounds());
}

const QImage* ThumbnailNode::picture(const ThumbnailCard::Look& look, double scale)
{
    const Picture key{scale, look.hovering, look.dot, look.showsTitle, image_.isNull() ? 0 : image_.cacheKey()};
    if (key == pictureKey_ && !picture_.isNull()) return &picture_;
    // A look is kept only when it is asked for a second time in a row. The first call notes the
    // key and returns null, so paint draws directly; the second renders the picture, and later
    // calls return it. Looks that last a single frame thus cost no extra bitmap.
    if (drawnOnce_ != key) {
        drawnOnce_ = key;
        return nullptr;
    }
    pictureKey_ = key;
    picture_ = QImage((size_ * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(scale);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    ThumbnailCard::paint(p, item_, size_, image_, look);
    return &picture_;
}

void ThumbnailNode::paint(QPainter& painter)
{
    ThumbnailCard::Look look;
    look.showsTitle = options_.showsTitle;
    look.hovering = hovering_;
    look.dot = options_.dot;
    // The badge node draws the version badge itself; the card leaves its corner free.
    look.showsVersions = false;
    const double fade = imageOpacity_ ? imageOpacity_->value() : 1;
    // At rest the card comes from its picture at the device's scale: drawn 1:1 where the tile is upright,
    // and smoothly where a deck turns it. A tile scaled by a press is drawn afresh.
    const QTransform device = painter.deviceTransform();
    // The length of each matrix row is the scale whatever the rotation: at scale 2 turned by 30
    // degrees, m11 is 1.73 and m12 is 1, and hypot gives 2. Unequal or zero scales are left to the
    // direct drawing below.
    const double sx = std::hypot(device.m11(), device.m12());
    const double sy = std::hypot(device.m21(), device.m22());
    if ((image_.isNull() || fade >= 1) && sx > 0 && std::abs(sx - sy) < 1e-6 && transform().isIdentity()) {
        if (const QImage* card = picture(look, sx)) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, device.type() > QTransform::TxScale);
            painter.drawImage(QRectF(QPointF(), size_), *card);
            painter.restore();
            return;
        }
    }
    // During the fade the symbol card is drawn in full and the picture card over it at the fade's
    // opacity, so the tile does not turn transparent halfway. At fade 1 only the second is drawn.
    if (image_.isNull() || fade < 1) ThumbnailCard::paint(painter, item_, size_, QImage(), look);
    if (!image_.isNull() && fade > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * fade);
        ThumbnailCard::paint(painter, item_, size_, image_, look);
        painter.restore();
    }
}

void ThumbnailNode::paintOver(QPainter& painter)
{
    if (options_.selected)
        ThumbnailCard::paintRing(painter, size_, QApplication::palette().color(QPalette::Highlight));
    const double amount = pressAmount_ ? pressAmount_->value() : 0;
    // This stands in for the shrinking that layout leaves out under reduced motion, and follows
    // the same press amount up to 10 percent black.
    if (Motion::reduceMotion() && amount > 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ShelfStyle::black(0.1 * amount));
        painter.drawRoundedRect(bounds(), ShelfStyle::cardCorner, ShelfStyle::cardCorner);
        painter.restore();
    }
}

bool ThumbnailNode::contains(const QPointF& point) const
{
    // The cut-off corners do not belong to the tile, so a release there is no tap.
    QPainterPath shape;
    shape.addRoundedRect(bounds(), ShelfStyle::cardCorner, ShelfStyle::cardCorner);
    return shape.contains(point);
}

void ThumbnailNode::hoverChanged(bool inside)
{
    if (inside == hovering_) return;
    hovering_ = inside;
    if (inside) {
        host_.setHoveredItem(item_);
        // The strip's scroller lifts this card with the record when its drag leaves the strip.
        QPointF at(size_.width() / 2, size_.height() / 2);
        if (const Canvas* c = canvas()) at = mapFromCanvas(c->mapFromGlobal(QCursor::pos()).toPointF());
        DragLift::shared().hover = DragLift::Hover{item_.id, at, [this] { return liftImage(); }, this, canvas()};
    } else if (host_.hoveredItemID() == item_.id) {
        host_.setHoveredItem(std::nullopt);
    }
    update();
}

bool ThumbnailNode::pressed(const PointerEvent& event)
{
    if (event.button == Qt::RightButton) {
        // The menu opens after this event has been handled, and not at all if the tile is gone by
        // then, since context_ goes with it.
        QTimer::singleShot(0, context_.get(), [this] { showMenu(); });
        return true;
    }
    if (event.button != Qt::LeftButton) return false;
    press_.begin(Point{event.position.x(), event.position.y()});
    // A drag that the strip turns into a lift holds the card where it was pressed, not where the pointer
    // came in.
    DragLift::shared().hover =
        DragLift::Hover{item_.id, event.position, [this] { return liftImage(); }, this, canvas()};
    if (pressAmount_) {
        AnimationScope scope(Motion::press(true));
        pressAmount_->set(1);
    }
    update();
    return true;
}

void ThumbnailNode::moved(const PointerEvent& event)
{
    if (!press_.isDown()) return;
    const bool was = press_.looksPressed();
    press_.move(Point{event.position.x(), event.position.y()});
    // The animation starts only when the pressed look changes, not on each move.
    if (was != press_.looksPressed() && pressAmount_) {
        AnimationScope scope(Motion::press(press_.looksPressed()));
        pressAmount_->set(press_.looksPressed() ? 1 : 0);
    }
    // Once the host is dragging, further moves of the same press do not start a second drag.
    if (press_.isDrag() && options_.dragsOut && !host_.isDraggingOut()) {
        const Point start = press_.start();
        // How far the pointer has moved since the press: from (20, 30) to (32, 25) is (12, -5).
        // The pending record is filled in before beginDragOut, so it is there when the host
        // starts.
        const QSizeF relative(event.position.x() - start.x, event.position.y() - start.y);
        DragLift::shared().pending =
            DragLift::Pending{item_.id, QPointF(start.x, start.y), relative, [this] { return liftImage(); }, canvas()};
        host_.beginDragOut(item_, Size{size_.width(), size_.height()});
    }
    update();
}

void ThumbnailNode::released(const PointerEvent& event)
{
    // The right button's release belongs to the menu its press opened: it is no tap.
    if (event.button != Qt::LeftButton) return;
    // Read before end, which closes the press.
    const bool wasDrag = press_.isDrag();
    press_.end();
    if (pressAmount_) {
        AnimationScope scope(Motion::press(false));
        pressAmount_->set(0);
    }
    update();
    if (wasDrag || !contains(event.position)) return;
    // The system's interval is in milliseconds and is passed on in seconds, 400 as 0.4. The count
    // tells a single click from a double one, and a tap handler given to the tile takes the place
    // of the host's click.
    const int count = clicks_.press(event.time, Point{event.position.x(), event.position.y()},
                                    QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0);
    if (onTap_)
        onTap_(count);
    else
        host_.click(item_, count);
}

void ThumbnailNode::cancelled()
{
    press_.end();
    // A cancelled press jumps back without an animation and counts as no tap.
    if (pressAmount_) pressAmount_->jump(0);
    update();
}

void ThumbnailNode::showMenu()
{
    Canvas* c = canvas();
    // The call comes from a timer, and the tile may have left its canvas in the meantime.
    if (!c) return;
    auto* menu = new QMenu(c);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MenuRows::use(menu);
    // popup returns at once, and by the time an entry is chosen the tile may be gone or show
    // another item. The handlers therefore capture the host and a copy of the item, not the tile;
    // the host must outlive the menu.
    ItemHost* host = &host_;
    const ShelfItem item = item_;
    for (const ItemMenuEntry& entry : menuEntries()) {
        // An entry without an action is a separator.
        if (!entry.action) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.label);
        MenuRows::setDestructive(action, entry.destructive);
        const ItemAction what = *entry.action;
        QObject::connect(action, &QAction::triggered, menu,
                         [host, what, item] { host->perform(what, item); });
    }
    menu->popup(QCursor::pos());
}

}  // namespace vireko
