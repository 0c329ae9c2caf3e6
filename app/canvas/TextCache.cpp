#include "app/canvas/TextCache.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace vireko::TextCache {

namespace {

// Enough for every caption and title of a large drawer at a few widths; past it the store is emptied.
constexpr qsizetype capacity = 8192;

struct Key {
    QString font;
    QString text;
    int what = 0;
    double width = 0;
    bool operator==(const Key&) const = default;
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

// The font's key with its pixel or point size, which QFont::key() already carries, and its weight and style.
QString fontKey(const QFont& font)
{
    return font.key();
}

// Pictures of painted labels, bounded by their bytes.
constexpr qint64 pictureBytes = 8 * 1024 * 1024;

struct Pictures {
    QHash<QString, QImage> images;
    qint64 bytes = 0;
};

Pictures& pictures()
{
    static Pictures store;
    return store;
}

}  // namespace

void draw(QPainter& painter, const QRectF& box, const QString& key,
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
    const QString full = key + QStringLiteral("|%1x%2@%3").arg(box.width()).arg(box.height()).arg(sx);
    Pictures& store = pictures();
    auto it = store.images.constFind(full);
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
        it = store.images.insert(full, image);
    }
    painter.drawImage(box.topLeft(), *it);
}

void drawText(QPainter& painter, const QRectF& box, int flags, const QFont& font, const QColor& color,
              const QString& text)
{
    const QString key = QStringLiteral("text|") + font.key() + u'|' + QString::number(color.rgba(), 16) + u'|' +
                        QString::number(flags) + u'|' + text;
    // A margin around the box keeps what the glyphs draw past it (descenders, overhangs).
    constexpr double margin = 2;
    draw(painter, box.adjusted(-margin, -margin, margin, margin), key, [&](QPainter& p, const QRectF& r) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(r.adjusted(margin, margin, -margin, -margin), flags, text);
    });
}

QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, double width)
{
    auto& values = store<QString>();
    const Key key{fontKey(font), text, int(mode), width};
    if (const auto it = values.constFind(key); it != values.constEnd()) return *it;
    const QString cut = QFontMetricsF(font).elidedText(text, mode, width);
    values.insert(key, cut);
    return cut;
}

double advance(const QFont& font, const QString& text)
{
    auto& values = store<double>();
    const Key key{fontKey(font), text, -1, 0};
    if (const auto it = values.constFind(key); it != values.constEnd()) return *it;
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    values.insert(key, w);
    return w;
}

int firstLineLength(const QFont& font, const QString& text, double width)
{
    auto& values = store<int>();
    const Key key{fontKey(font), text, -2, width};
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
