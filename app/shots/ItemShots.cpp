// Pictures of the item tiles: an image with versions, a selected tile, a PDF's first page, pages, text and
// data drawn by the page helper, every kind's symbol without a picture, and the drag bitmap.
#include "app/canvas/Canvas.h"
#include "app/items/ItemAnchors.h"
#include "app/items/ItemHost.h"
#include "app/items/ThumbnailCard.h"
#include "app/items/ThumbnailNode.h"
#include "app/shots/ShotRegistry.h"
#include "core/items/PageThumbnailHelper.h"
#include "core/items/Thumbnailer.h"
#include "tests/support/views/ManualTimeline.h"
#include "tests/support/views/QuietItemHost.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

using shots::ShotContext;

ShelfItem item(const QString& id, ShelfItemKind kind, const QString& title, int versions = 0)
{
    ShelfItem made;
    made.id = id;
    made.kind = kind;
    made.title = title;
    made.fileURL = QUrl::fromLocalFile(u"/tmp/"_s + title);
    // The list holds the versions besides the item itself, so 3 gives two entries. 0 and 1 both
    // leave it empty.
    if (versions > 1) made.versions = QList<ItemVersion>(versions - 1);
    return made;
}

ImageProbe::Image fromQImage(const QImage& image)
{
    // This format stores the bytes as R, G, B, A on every platform and without premultiplied
    // alpha. The rows are then appended one by one at 4 bytes a pixel, so the result is packed
    // tightly.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    ImageProbe::Image out{rgba.width(), rgba.height(), {}};
    for (int y = 0; y < rgba.height(); ++y)
        out.rgba.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), 4 * rgba.width());
    return out;
}

// A made-up screenshot: a sky, a sun and a window bar.
QImage sketch(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(240, 180, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 230, 120));
    p.setPen(Qt::NoPen);
    // The place follows width and height, but the radius follows the height alone, so the sun
    // stays round in wide and tall sketches.
    p.drawEllipse(QPointF(width * 0.7, height * 0.4), height * 0.15, height * 0.15);
    p.fillRect(QRectF(0, 0, width, height * 0.08), QColor(40, 40, 48));
    return image;
}

// A one-page PDF written and decoded like a real item's file.
std::optional<ImageProbe::Image> pdfPage(const QString& folder, qint64 side)
{
    const QString path = folder + u"/report.pdf"_s;
    {
        // The inner block ends the painter first and then the writer, so the PDF is complete on
        // disk before it is read back below.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&writer);
        // Measured in the writer's fine units, 1200 to the inch by default, which is why the
        // offsets are so large: 400 is a third of an inch.
        const QRect page = p.viewport();
        p.fillRect(page, Qt::white);
        QFont title = p.font();
        title.setPointSize(28);
        title.setBold(true);
        p.setFont(title);
        p.drawText(page.adjusted(400, 400, -400, 0), Qt::AlignTop | Qt::AlignLeft, u"Quarterly report"_s);
        // Twelve grey bars stand in for text, shortened by 0, 900 or 1800 in turn. The last ends
        // at y = 5370, above the coloured block at 6000.
        for (int i = 0; i < 12; ++i)
            p.fillRect(QRect(400, 1400 + i * 350, page.width() - 800 - (i % 3) * 900, 120),
                       QColor(150, 150, 160));
        p.fillRect(QRect(400, 6000, 2500, 1800), QColor(217, 119, 87));
    }
    return ImageProbe::thumbnailAt(path, side, 0);
}

// A file an agent might write, drawn by the page helper next to this program; nothing when it is missing.
std::optional<ImageProbe::Image> helperPicture(const QString& folder, const QString& name,
                                               const QByteArray& text, qint64 side)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    // A file that cannot be opened or is written short gives no picture, and row() then puts
    // nothing in the cache for its tile.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return std::nullopt;
    // Closing flushes the text to disk, which has to happen before the helper opens the path.
    file.close();
    return PageThumbnailHelper().thumbnail(path, side);
}

// Lays the tiles side by side on a dark ground. pictures[i] belongs to tiles[i]; the list may be
// shorter or hold empty entries, and those tiles get no prepared picture. The pictures are put
// into the loader's cache before the nodes exist, so the item files need not exist.
QImage row(const ShotContext& context, const std::vector<std::pair<ShelfItem, ThumbnailNode::Options>>& tiles,
           const std::vector<std::optional<ImageProbe::Image>>& pictures, QSizeF size = QSizeF(141, 106))
{
    // Static, so one host serves the shots and outlives their nodes.
    static QuietItemHost host;
    // The loader and the anchors stand before the canvas because the nodes are given pointers to
    // them; the canvas and its nodes are destroyed first.
    Thumbnailer loader(std::make_shared<SystemThumbnailProviders>(nullptr));
    ItemAnchors anchors;
    // Part of the cache key, and worked out from the same size the nodes get below. With a
    // different size the stored pictures would sit under other keys.
    const double side = Thumbnailer::pixels(Size{size.width(), size.height()});
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (i < pictures.size() && pictures[i]) {
            auto shared = std::make_shared<const ImageProbe::Image>(*pictures[i]);
            loader.cache().insert(Thumbnailer::key(tiles[i].first.id, side), shared,
                                  Thumbnailer::cost(*shared, side));
        }
    }
    ManualTimeline timeline(context.now);
    Canvas canvas(timeline);
    const double gap = 14;
    // One gap before the first tile and one after every tile: three tiles of 141 give 14 + 3 * 155
    // = 479, and a height of 106 gives 134.
    canvas.resize(int(gap + tiles.size() * (size.width() + gap)), int(size.height() + 2 * gap));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        auto& node = canvas.root().add<ThumbnailNode>(host, tiles[i].first, size, tiles[i].second,
                                                      ThumbnailNode::TapHandler{}, &loader, &anchors);
        node.setFrame(QRectF(QPointF(gap + i * (size.width() + gap), gap), size));
    }
    QImage drawn = canvas.render(2);
    // With a ratio of 1 the drawing is copied pixel for pixel onto an image of the same pixel
    // size; with 2 it would cover a quarter of it.
    drawn.setDevicePixelRatio(1);
    QImage out(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(24, 24, 28));
    QPainter p(&out);
    p.drawImage(0, 0, drawn);
    p.end();
    // Lets loading that a tile may have started come to an end while the loader, the nodes and the
    // anchors still exist.
    loader.waitForDone();
    return out;
}

ThumbnailNode::Options titled(bool selected = false, bool dot = false)
{
    ThumbnailNode::Options o;
    o.showsTitle = true;
    o.selected = selected;
    o.dot = dot;
    return o;
}

// The lambda is called on the spot, so the shots are registered when this constant is initialised
// at program start.
[[maybe_unused]] const int registered = [] {
    shots::registerShot("item-image-versions", [](const ShotContext& c) {
        // The sketches are nearly tile-shaped, tall and very wide, to show how one tile size takes
        // different proportions. The version counts cover one digit, two digits and none.
        return row(
            c,
            {{item(u"a"_s, ShelfItemKind::image, u"dashboard-mockup-final-v3.png"_s, 3), titled(false, true)},
             {item(u"b"_s, ShelfItemKind::image, u"hero.png"_s, 12), titled()},
             {item(u"c"_s, ShelfItemKind::image, u"wide.png"_s), titled()}},
            {fromQImage(sketch(282, 200)), fromQImage(sketch(200, 282)), fromQImage(sketch(282, 90))});
    });
    shots::registerShot("item-selected", [](const ShotContext& c) {
        // There is one picture for two tiles, so the selected state shows both with and without a
        // prepared picture.
        return row(c,
                   {{item(u"a"_s, ShelfItemKind::image, u"sketch.png"_s, 2), titled(true)},
                    {item(u"b"_s, ShelfItemKind::pdf, u"notes.pdf"_s), titled(true, true)}},
                   {fromQImage(sketch(282, 212))});
    });
    shots::registerShot("item-pdf", [](const ShotContext& c) {
        // The ids differ although the titles are the same, because the cache is keyed by id and
        // the tiles need an entry each. The second call writes the same PDF again.
        return row(c,
                   {{item(u"p"_s, ShelfItemKind::pdf, u"report.pdf"_s), titled(false, true)},
                    {item(u"q"_s, ShelfItemKind::pdf, u"report.pdf"_s), ThumbnailNode::Options{}}},
                   {pdfPage(c.scratch, 282), pdfPage(c.scratch, 282)});
    });
    shots::registerShot("item-pages", [](const ShotContext& c) {
        const QByteArray page =
            "<html><body style='font-family:sans-serif;margin:32px;background:#f6f4ef'>"
            "<h1 style='color:#2b2d42'>Latency report</h1><div style='display:flex;gap:16px'>"
            "<div style='flex:1;height:220px;background:#d97757;border-radius:12px'></div>"
            "<div style='flex:1;height:220px;background:#6a8caf;border-radius:12px'></div></div>"
            "<p style='font-size:22px;color:#444'>p50 12 ms, p99 41 ms over 10 000 "
            "requests.</p></body></html>";
        const QByteArray notes =
            "# Migration plan\n\nMove the **index** to the new format in three steps:\n\n"
            "1. Write both formats.\n2. Read the new one.\n3. Drop the old one.\n\n"
            "Each step ships on its own and can be rolled back.\n";
        QByteArray table = "day,requests,errors,p99_ms\n";
        // Remainders give uneven but repeatable figures: day 1 has 9137 requests, 7 errors and a
        // p99 of 41. By day 15 the first product has wrapped, 2055 % 2000 = 55, which gives 9055
        // requests.
        for (int day = 1; day <= 30; ++day)
            table += "2026-12-" + QByteArray::number(day).rightJustified(2, '0') + "," +
                     QByteArray::number(9000 + day * 137 % 2000) + "," + QByteArray::number(day * 7 % 13) +
                     "," + QByteArray::number(30 + day * 11 % 17) + "\n";
        const QByteArray code =
            "def retry(call, attempts=3):\n    for attempt in range(attempts):\n"
            "        try:\n            return call()\n        except TimeoutError:\n"
            "            if attempt == attempts - 1:\n                raise\n";
        // The default tile width of 141 at the render scale of 2.
        const qint64 side = 282;
        return row(c,
                   {{item(u"h"_s, ShelfItemKind::html, u"report.html"_s), titled(false, true)},
                    {item(u"m"_s, ShelfItemKind::file, u"plan.md"_s), titled()},
                    {item(u"t"_s, ShelfItemKind::file, u"traffic.csv"_s), titled()},
                    {item(u"s"_s, ShelfItemKind::file, u"retry.py"_s), titled()}},
                   {helperPicture(c.scratch, u"report.html"_s, page, side),
                    helperPicture(c.scratch, u"plan.md"_s, notes, side),
                    helperPicture(c.scratch, u"traffic.csv"_s, table, side),
                    helperPicture(c.scratch, u"retry.py"_s, code, side)});
    });
    shots::registerShot("item-kind-symbols", [](const ShotContext& c) {
        std::vector<std::pair<ShelfItem, ThumbnailNode::Options>> tiles;
        // The kind's raw value serves as id and title, and no pictures are passed, so the tiles
        // have just their kind to show.
        for (ShelfItemKind kind : allShelfItemKinds)
            tiles.push_back({item(rawValue(kind), kind, rawValue(kind)), ThumbnailNode::Options{}});
        return row(c, tiles, {}, QSizeF(112, 84));
    });
    shots::registerShot("item-drag-bitmap", [](const ShotContext&) {
        // Calls the bitmap function directly, with no canvas or node. The sketch is 224 by 168,
        // twice the card's 112 by 84, which fits the scale of 2 given last.
        const QImage card =
            ThumbnailCard::bitmap(item(u"a"_s, ShelfItemKind::video, u"screen-recording.mp4"_s),
                                  QSizeF(112, 84), sketch(224, 168), true, true, 16, 2);
        QImage out(card.size(), QImage::Format_ARGB32_Premultiplied);
        // Takes over the card's ratio so that drawing it at the origin covers the image exactly;
        // it is set back to 1 once the painter has ended.
        out.setDevicePixelRatio(card.devicePixelRatio());
        out.fill(QColor(200, 200, 205));
        QPainter p(&out);
        p.drawImage(0, 0, card);
        p.end();
        out.setDevicePixelRatio(1);
        return out;
    });
    return 0;
}();

}  // namespace

}  // namespace vireko
