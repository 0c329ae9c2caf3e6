#include "app/canvas/TextCache.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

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

}  // namespace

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
