// Frame time of the opening drawer: the notch drawer grows open frame by frame over a fixture shelf of 200
// items in 12 sessions, painted in software raster at 1× and 2×, next to a plain fill of the same area in the
// same run. Prints p50 and p99 per frame in milliseconds.
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfView.h"
#include "tests/support/views/DrawerFixture.h"
#include "tests/support/views/ManualTimeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace vireko;

namespace {

constexpr int sessions = 12;
constexpr int items = 200;

// A stand-in for the item views still to come: a thumbnail card with its caption.
class Card : public Node {
public:
    Card(const QImage& image, QString caption) : image_(image), caption_(std::move(caption)) {}
    void paint(QPainter& p) override
    {
        const QRectF r(0, 0, width(), height() - 18);
        QPainterPath outline;
        outline.addRoundedRect(r, ShelfStyle::cardCorner, ShelfStyle::cardCorner);
        QBrush brush(image_);
        brush.setTransform(QTransform::fromScale(r.width() / image_.width(), r.height() / image_.height()));
        p.fillPath(outline, brush);
        p.setPen(QPen(ShelfStyle::cardOutline(), 1));
        p.drawPath(outline);
        p.setFont(ShelfStyle::captionFont());
        p.setPen(ShelfStyle::secondaryText());
        p.drawText(QRectF(0, r.bottom() + 4, r.width(), 14), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }

private:
    double width() const { return frame().width(); }
    double height() const { return frame().height(); }
    QImage image_;
    QString caption_;
};

// One session: its title and a row of cards.
class Session : public Node {
public:
    explicit Session(QString title) : title_(std::move(title)) {}
    void paint(QPainter& p) override
    {
        p.setFont(ShelfStyle::rowFont());
        p.setPen(ShelfStyle::primaryText());
        p.drawText(QRectF(0, 0, frame().width(), 16), Qt::AlignLeft | Qt::AlignVCenter, title_);
        p.fillRect(QRectF(0, frame().height() - 1, frame().width(), 1), ShelfStyle::hairline());
    }

private:
    QString title_;
};

void fillShelf(Node& host, const Size& base)
{
    std::vector<QImage> thumbs;
    for (int i = 0; i < 20; ++i) thumbs.push_back(DrawerFixture::thumbnail(i, QSize(224, 168)));
    const double cardW = ShelfMetrics::cardSize.width, cardH = ShelfMetrics::cardSize.height + 18;
    int item = 0;
    for (int s = 0; s < sessions; ++s) {
        auto& session = host.add<Session>(QStringLiteral("Session %1 · feature/branch-%1").arg(s + 1));
        const double y = ShelfMetrics::topInset + s * (cardH + 30);
        session.setFrame(QRectF(ShelfMetrics::sideInset, y, base.width - 2 * ShelfMetrics::sideInset, cardH + 24));
        const int count = items / sessions + (s < items % sessions ? 1 : 0);
        for (int c = 0; c < count; ++c, ++item) {
            auto& card = session.add<Card>(thumbs[std::size_t(item) % thumbs.size()],
                                           QStringLiteral("screenshot-%1.png").arg(item));
            card.setFrame(QRectF(c * (cardW + 8), 20, cardW, cardH));
        }
    }
}

// CPU seconds of this thread: what a frame costs without the time other processes take the core away.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    const DisplayLayout layout = DrawerFixture::notch();
    const Rect panel = layout.panelFrame();
    const Size base = layout.drawerSize(ShelfLayoutKind::stacks);
    std::printf("drawer %gx%g pt in a panel of %gx%g pt, %d items in %d sessions\n", base.width, base.height,
                panel.width(), panel.height(), items, sessions);

    for (double scale : {1.0, 2.0}) {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(int(panel.width()), int(panel.height()));
        // The fixture stands where the arrangement goes, under the header.
        ShelfViewHooks hooks;
        hooks.content.arrangement = [&base](ShelfLayoutKind) {
            auto shelf = std::make_unique<Node>();
            fillShelf(*shelf, base);
            return shelf;
        };
        auto& view = canvas.root().add<ShelfView>(canvas.driver(), DrawerFixture::display, hooks);
        ShelfViewInput in = DrawerFixture::closed(layout, 3);
        in.layoutChoice = LayoutChoice::stacks;
        in.drawerBuilt = true;
        in.groupsEmpty = false;
        in.header.unreadCount = 3;
        view.apply(in);

        QImage target(int(panel.width() * scale), int(panel.height() * scale), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(scale);
        std::vector<double> drawer, plain, drawerCpu;
        for (int run = 0; run < 8; ++run) {
            ShelfViewInput next = in;
            next.openScreen = DrawerFixture::display;
            {
                AnimationScope scope(Motion::open(layout.style()));
                view.apply(next);
            }
            // Frame by frame until the drawer is open, then closing again.
            for (int phase = 0; phase < 2; ++phase) {
                for (int frame = 0; frame < 90 && (frame == 0 || view.drawer().progress.isMoving()); ++frame) {
                    time.advance(1.0 / 60);
                    QElapsedTimer t;
                    const double cpu = threadSeconds();
                    t.start();
                    target.fill(Qt::transparent);
                    {
                        QPainter p(&target);
                        canvas.paintTree(p);
                    }
                    drawer.push_back(double(t.nsecsElapsed()) / 1e6);
                    drawerCpu.push_back((threadSeconds() - cpu) * 1e3);
                    t.restart();
                    target.fill(Qt::transparent);
                    {
                        QPainter p(&target);
                        p.fillRect(QRectF(0, 0, panel.width(), panel.height()), Qt::black);
                    }
                    plain.push_back(double(t.nsecsElapsed()) / 1e6);
                }
                AnimationScope scope(Motion::close(layout.style()));
                view.apply(in);
            }
        }
        std::printf("%g×: %zu frames  drawer p50 %.2f ms  p99 %.2f ms (this thread's CPU p99 %.2f ms)   "
                    "plain fill p50 %.2f ms  p99 %.2f ms\n",
                    scale, drawer.size(), percentile(drawer, 0.5), percentile(drawer, 0.99),
                    percentile(drawerCpu, 0.99), percentile(plain, 0.5), percentile(plain, 0.99));
    }
    return 0;
}
