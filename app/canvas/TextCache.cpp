#include "app/canvas/TextCache.h"

#include "app/canvas/TabularText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <functional>

namespace vireko::TextCache {

namespace {

// Enough for every caption and title of a large drawer at a few widths; past it the store is emptied.
constexpr qsizetype capacity = 8192;

// The font itself is the key (its hash and comparison read its description; QFont::key() would build a
// string at every call).
struct Key {
    QFont font;
    QString text;
    int what = 0;
    double width = 0;
    bool operator==(const Key& other) const
    {
        return what == other.what && width == other.width && text == other.text && font == other.font;
    }
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text, key.what, key.width);
}

template <class Value>
QHash<Key, Value>& store()
{
    static QHash<Key, Value> values;
    if (values.size() >= capacity) values.clear();
    return values;
}

// Pictures of painted labels, bounded by their bytes.
constexpr qint64 pictureBytes = 8 * 1024 * 1024;

// A picture's name (or a line's text), the font, colour and placement of a line, the box and the scale.
struct PictureKey {
    QString name;
    QFont font;
    QRgb color = 0;
    int flags = -1;
    double width = 0, height = 0, scale = 0;
    bool operator==(const PictureKey& o) const
    {
        return flags == o.flags && color == o.color && width == o.width && height == o.height &&
               scale == o.scale && name == o.name && font == o.font;
    }
};

size_t qHash(const PictureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.font, key.color, key.flags, key.width, key.height, key.scale);
}

struct Pictures {
    QHash<PictureKey, QImage> images;
    qint64 bytes = 0;
};

Pictures& pictures()
{
    static Pictures store;
    return store;
}

// Draws from the picture kept under `key` (its box and scale filled in here), made once.
void drawKeyed(QPainter& painter, const QRectF& box, PictureKey key,
               const std::function<void(QPainter&, const QRectF&)>& paint)
{
    const QTransform device = painter.deviceTransform();
    const double sx = std::hypot(device.m11(), device.m12());
    const double sy = std::hypot(device.m21(), device.m22());
    if (box.isEmpty() || sx <= 0 || std::abs(sx - sy) > 1e-6 || device.type() > QTransform::TxScale) {
        painter.save();
        painter.translate(box.topLeft());
        paint(painter, QRectF(QPointF(), box.size()));
        painter.restore();
        return;
    }
    key.width = box.width();
    key.height = box.height();
    key.scale = sx;
    Pictures& store = pictures();
    auto it = store.images.constFind(key);
    if (it == store.images.constEnd()) {
        QImage image(QSize(int(std::ceil(box.width() * sx)), int(std::ceil(box.height() * sx))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(sx);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            paint(p, QRectF(QPointF(), box.size()));
        }
        if (store.bytes + image.sizeInBytes() > pictureBytes) {
            store.images.clear();
            store.bytes = 0;
        }
        store.bytes += image.sizeInBytes();
        it = store.images.insert(key, image);
    }
    // Drawn at the scale it was made at, pixel for pixel.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(box.topLeft(), *it);
    painter.restore();
}

}  // namespace

void drawText(QPainter& painter, const QRectF& box, int flags, const QFont& font, const QColor& color,
              const QString& text)
{
    // A margin around the box keeps what the glyphs draw past it (descenders, overhangs).
    constexpr double margin = 2;
    const PictureKey key{text, font, color.rgba(), flags, 0, 0, 0};
    drawKeyed(painter, box.adjusted(-margin, -margin, margin, margin), key, [&](QPainter& p, const QRectF& r) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(r.adjusted(margin, margin, -margin, -margin), flags, text);
    });
}

void drawTabular(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font,
                 const QColor& color, const QString& text)
{
    constexpr double margin = 2;
    // Marked apart from a plain line of the same text and placement.
    constexpr int tabular = 1 << 30;
    const PictureKey key{text, font, color.rgba(), int(alignment) | tabular, 0, 0, 0};
    drawKeyed(painter, box.adjusted(-margin, -margin, margin, margin), key, [&](QPainter& p, const QRectF& r) {
        p.setPen(color);
        TabularText::draw(p, r.adjusted(margin, margin, -margin, -margin), alignment, font, text);
    });
}

double tabularWidth(const QFont& font, const QString& text)
{
    auto& values = store<double>();
    const Key key{font, text, -3, 0};
    if (const auto it = values.constFind(key); it != values.constEnd()) return *it;
    const double w = TabularText::width(font, text);
    values.insert(key, w);
    return w;
}

QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, double width)
{
    auto& values = store<QString>();
    const Key key{font, text, int(mode), width};
    if (const auto it = values.constFind(key); it != values.constEnd()) return *it;
    const QString cut = QFontMetricsF(font).elidedText(text, mode, width);
    values.insert(key, cut);
    return cut;
}

double advance(const QFont& font, const QString& text)
{
    auto& values = store<double>();
    const Key key{font, text, -1, 0};
    if (const auto it = values.constFind(key); it != values.constEnd()) return *it;
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    values.insert(key, w);
    return w;
}

int firstLineLength(const QFont& font, const QString& text, double width)
{
    auto& values = store<int>();
    const Key key{font, text, -2, width};
    if (const auto it = values.constFind(key); it != values.constEnd()) return *it;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) first.setLineWidth(width);
    layout.endLayout();
    const int n = first.isValid() ? first.textLength() : 0;
    values.insert(key, n);
    return n;
}

}  // namespace vireko::TextCache
