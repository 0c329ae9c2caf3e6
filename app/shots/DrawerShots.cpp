// Pictures of the drawer: closed and open in every display style, the glow and count signals and the
// three forms of the peek pile, drawn from the fixture displays at a fixed time.
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "app/canvas/ShelfStyle.h"
#include "app/shots/ShotRegistry.h"
#include "tests/support/views/DrawerFixture.h"
#include "tests/support/views/ManualTimeline.h"

#include <QPainter>

namespace vireko {

namespace {

using shots::ShotContext;

// Draws the panel over a plain backdrop so the black drawer and the white lines both show.
QImage picture(const ShotContext& context, const ShelfViewInput& input,
               const std::function<void(ShelfView&, ManualTimeline&)>& then = {})
{
    // The timeline stands before the canvas that is built from it, so it is destroyed after it.
    // Nothing in this function moves the time; a shot that needs a later moment advances it in
    // `then`.
    ManualTimeline timeline(context.now);
    Canvas canvas(timeline);
    const Rect panel = input.layout->panelFrame();
    canvas.resize(int(panel.width()), int(panel.height()));
    auto& view = canvas.root().add<ShelfView>(canvas.driver(), DrawerFixture::display);
    view.apply(input);
    // Runs after the first apply and before the render, so a shot can change or animate the view
    // starting from the state in `input`.
    if (then) then(view, timeline);
    const QImage drawn = canvas.render(2);
    QImage out(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    // The ratio matches the render scale, so the backdrop can be painted in canvas units: a canvas
    // 300 wide fills 600 pixels.
    out.setDevicePixelRatio(2);
    QPainter p(&out);
    QLinearGradient backdrop(0, 0, 0, canvas.height());
    backdrop.setColorAt(0, QColor(92, 112, 138));
    backdrop.setColorAt(1, QColor(58, 70, 92));
    p.fillRect(QRectF(0, 0, canvas.width(), canvas.height()), backdrop);
    p.drawImage(QPointF(), drawn);
    p.end();
    // Back to 1, so the returned image counts as plain pixels with no scale left for its reader to
    // apply.
    out.setDevicePixelRatio(1);
    return out;
}

// The layout is kept as a function, so it is built when a shot is taken and not while the shots
// are being registered. The lambdas in the table capture nothing, which is what lets them convert
// to this pointer type.
struct Style {
    const char* name;
    DisplayLayout (*layout)();
};

// The names become the endings of the shot names. The toast shots below pick entries 0 and 3 by
// position, so inserting or reordering styles changes which ones they show.
const Style styles[] = {
    {"notch", &DrawerFixture::notch},
    {"virtual-notch", &DrawerFixture::hoverNotch},
    {"pill-left", [] { return DrawerFixture::pill(PillSide::left); }},
    {"pill-bottom", [] { return DrawerFixture::pill(PillSide::bottom); }},
    {"pill-right", [] { return DrawerFixture::pill(PillSide::right); }},
};

// A row of cut-off captions standing in for the item views, one of them showing its tip.
class Captions final : public Node {
public:
    // Caption i starts at x = 22 + i * 150, which gives 22, 172 and 322, and is 112 wide. The
    // frame, the width given to the fit and the elision width in paint have to stay equal, or the
    // fit would be measured for a different cut than the one drawn.
    explicit Captions(TipCenter* center)
    {
        const QString titles[] = {QStringLiteral("Landing page hero with the new gradient and copy.png"),
                                  QStringLiteral("chart.svg"),
                                  QStringLiteral("Benchmark results across twelve sessions, second run.pdf")};
        for (int i = 0; i < 3; ++i) {
            auto fit = std::make_shared<TipFit>();
            fit->measure(titles[i], ShelfStyle::captionFont(), 112, 1);
            fits_.push_back(fit);
            auto& anchor = add<TipAnchor>();
            anchor.setFrame(QRectF(22 + i * 150, 60, 112, 14));
            anchor.configure({titles[i], std::nullopt, ShelfStyle::captionFont()}, {fit}, QPointF(0, 0),
                             TipPlacement::Edge::top, true, center);
            titles_.push_back(titles[i]);
        }
    }
    void paint(QPainter& p) override
    {
        const QFontMetricsF metrics(ShelfStyle::captionFont());
        for (int i = 0; i < 3; ++i) {
            const QRectF card(22 + i * 150, 0, 112, 56);
            p.fillRect(card, ShelfStyle::thumbnailFill());
            p.setFont(ShelfStyle::captionFont());
            p.setPen(ShelfStyle::secondaryText());
            // drawText takes a baseline, so the ascent is added to put the top of the text at 60,
            // the top of the anchor's frame.
            p.drawText(QPointF(card.left(), 60 + metrics.ascent()), metrics.elidedText(titles_[i], Qt::ElideRight, 112));
        }
    }

private:
    std::vector<std::shared_ptr<TipFit>> fits_;
    std::vector<QString> titles_;
};

int registerAll()
{
    // Builds its own scene instead of calling picture(), since the tip center has to reach both
    // the view and the captions made by the hook.
    shots::registerShot("drawer-tip-notch", [](const ShotContext& c) {
        ManualTimeline timeline(c.now);
        // Declared before the hooks and the canvas because its address is handed to both; it has
        // to outlive the nodes in the canvas.
        TipCenter tips(timeline);
        tips.canShow = [](std::uint32_t) { return true; };
        ShelfViewHooks hooks;
        hooks.content.arrangement = [&tips](ShelfLayoutKind) { return std::make_unique<Captions>(&tips); };
        Canvas canvas(timeline);
        const DisplayLayout layout = DrawerFixture::notch();
        const Rect panel = layout.panelFrame();
        canvas.resize(int(panel.width()), int(panel.height()));
        auto& view = canvas.root().add<ShelfView>(canvas.driver(), DrawerFixture::display, hooks);
        view.setTips(&tips);
        ShelfViewInput in = DrawerFixture::open(layout);
        in.groupsEmpty = false;
        view.apply(in);
        // The image is dropped. This pass comes before the search and the pointer move, so both
        // work on a tree that has been through a render.
        canvas.render(1);
        // Rest the pointer on the first caption.
        Node* anchor = nullptr;
        // Walks the tree depth first, parents before children, and keeps the first anchor it
        // meets. It is a std::function because the lambda has to call itself by name.
        std::function<void(Node&)> find = [&](Node& n) {
            if (!anchor && dynamic_cast<TipAnchor*>(&n)) anchor = &n;
            for (auto& child : n.children()) find(*child);
        };
        find(view);
        // The pointer is given in global coordinates: the canvas origin on the screen plus the
        // anchor's centre within the canvas.
        tips.pointerMoved(QPointF(canvas.mapToGlobal(QPoint(0, 0))) + anchor->canvasRect().center(), true);
        timeline.advance(1);
        return shots::onDesktop(canvas.render(2));
    });

    for (const Style& style : styles) {
        const QString name = QString::fromLatin1(style.name);
        // The shots run long after this loop, so they capture a copy of the function pointer and
        // no reference to the loop variable.
        auto layout = style.layout;
        shots::registerShot(qPrintable(QStringLiteral("drawer-closed-") + name),
                            [layout](const ShotContext& c) { return picture(c, DrawerFixture::closed(layout())); });
        shots::registerShot(qPrintable(QStringLiteral("drawer-glow-") + name), [layout](const ShotContext& c) {
            return picture(c, DrawerFixture::closed(layout(), 3, ArrivalSignal::glow));
        });
        shots::registerShot(qPrintable(QStringLiteral("drawer-count-") + name), [layout](const ShotContext& c) {
            return picture(c, DrawerFixture::closed(layout(), 12, ArrivalSignal::count));
        });
        shots::registerShot(qPrintable(QStringLiteral("drawer-open-") + name),
                            [layout](const ShotContext& c) { return picture(c, DrawerFixture::open(layout())); });
        // Part-way: the drawer growing out of its rest shape.
        shots::registerShot(qPrintable(QStringLiteral("drawer-opening-") + name), [layout](const ShotContext& c) {
            return picture(c, DrawerFixture::closed(layout()), [layout](ShelfView& view, ManualTimeline& t) {
                {
                    // The scope covers just the apply that opens the drawer and ends before time
                    // moves. The closed state was applied by picture(), so 0.12 seconds later the
                    // view is caught between the two.
                    AnimationScope scope(Motion::open(layout().style()));
                    view.apply(DrawerFixture::open(layout()));
                }
                t.advance(0.12);
            });
        });
    }
    // The open drawer with a hide waiting out its undo window, over the empty notice of a filtered shelf.
    for (const Style& style : {styles[0], styles[3]}) {
        // Entries 0 and 3 are the notch and the bottom pill.
        auto layout = style.layout;
        shots::registerShot(qPrintable(QStringLiteral("drawer-toast-") + QString::fromLatin1(style.name)),
                            [layout](const ShotContext& c) {
                                ShelfViewInput in = DrawerFixture::open(layout());
                                in.pendingMessage = QStringLiteral("Hidden \u201Cdashboard-mockup-final-v3-with-annotations.png\u201D");
                                in.empty = {true, true, true};
                                in.header.chipLabel = QStringLiteral("Only New");
                                in.header.filtering = true;
                                in.header.activeCount = 1;
                                in.header.unreadCount = 3;
                                in.header.projectTitle = QStringLiteral("vireko");
                                return picture(c, in);
                            });
    }
    for (PeekPileStyle pile : allPeekPileStyles) {
        const QString name = QStringLiteral("drawer-peek-") + rawValue(pile);
        shots::registerShot(qPrintable(name), [pile](const ShotContext& c) {
            ShelfViewInput in = DrawerFixture::closed(DrawerFixture::pill(PillSide::right), 3);
            in.pillPile = pile;
            in.showsPillPreview = true;
            return picture(c, in, [pile, c](ShelfView& view, ManualTimeline& t) {
                // Starts from the view's current input, so the pile style and the preview flag set
                // above carry over and just the arrival changes. The arrival comes in a second
                // apply, over a view that already holds the closed state.
                ShelfViewInput next = view.input();
                next.arrivalTick = 1;
                next.arrivalCount = 3;
                // The number of thumbnails matches arrivalCount; the files go into the shot's
                // scratch folder.
                next.arrivalThumbnails = DrawerFixture::writeThumbnails(c.scratch, 3);
                view.apply(next);
                t.advance(1.0);
            });
        });
    }
    return 0;
}

// Initialising this constant is what runs the registration at program start. Its value has no use,
// hence the attribute.
[[maybe_unused]] const int registered = registerAll();

}  // namespace

}  // namespace vireko
