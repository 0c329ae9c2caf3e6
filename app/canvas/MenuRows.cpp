// The drawing of counted and destructive menu rows.
#include "app/canvas/MenuRows.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace vireko::MenuRows {

namespace {

const char countProperty[] = "vireko.menuCount";
const char titleProperty[] = "vireko.menuTitle";
const char destructiveProperty[] = "vireko.menuDestructive";
const QString gap = QStringLiteral("  ");

// Digits in cells of one width, the widest digit's, so counts line up in a column whatever the font.
int digitCell(const QFontMetrics& metrics)
{
    int cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
    return cell;
}

void drawTabular(QPainter& painter, const QString& digits, int x, const QRect& row, const QFontMetrics& metrics)
{
    const int cell = digitCell(metrics);
    for (const QChar digit : digits) {
        painter.drawText(QRect(x, row.y(), cell, row.height()), Qt::AlignCenter, QString(digit));
        x += cell;
    }
}

class RowStyle : public QProxyStyle {
public:
    RowStyle() { setObjectName(QStringLiteral("vireko-menu-rows")); }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Sizes are asked for while the menu lays its rows out, so the row is found by its text alone.
        const QAction* action = item && type == CT_MenuItem ? actionOf(widget, item, false) : nullptr;
        if (action && MenuRows::count(action)) {
            // Tabular digits can be wider than the font's own, which the base size measured.
            const QFontMetrics metrics(item->font);
            const QString digits = QString::number(*MenuRows::count(action));
            result.rwidth() += std::max(0, int(digits.size()) * digitCell(metrics) -
                                               metrics.horizontalAdvance(digits));
        }
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const QAction* action = item && element == CE_MenuItem ? actionOf(widget, item, true) : nullptr;
        const bool destructive = action && isDestructive(action);
        const std::optional<int> number = action ? MenuRows::count(action) : std::nullopt;
        if (!destructive && !number) return QProxyStyle::drawControl(element, option, painter, widget);

        const QString title = action->property(titleProperty).toString().isEmpty()
                                  ? action->text()
                                  : action->property(titleProperty).toString();
        QStyleOptionMenuItem bare = *item;
        bare.text.clear();
        QStyleOptionMenuItem titled = *item;
        titled.text = QString(title).replace(u'&', QStringLiteral("&&"));
        // The base style draws the row as it always does; where its title went is read from the pixels it
        // changed, so the count follows the title and a red title covers it exactly, in any style.
        const QImage without = render(bare, widget, painter);
        const QImage with = render(titled, widget, painter);
        const auto [left, right] = changedColumns(without, with);
        const qreal ratio = with.devicePixelRatio();
        const bool highlighted = item->state & State_Selected;
        const bool enabled = item->state & State_Enabled;
        painter->save();
        painter->setFont(item->font);
        const QFontMetrics metrics(item->font);
        if (destructive && enabled && left >= 0) {
            painter->drawImage(item->rect.topLeft(), without);
            painter->setPen(destructiveColour(item->palette, highlighted));
            painter->drawText(QRect(item->rect.x() + int(left / ratio), item->rect.y(), item->rect.width(),
                                    item->rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, title);
        } else {
            painter->drawImage(item->rect.topLeft(), with);
        }
        if (number && right >= 0) {
            const int x = item->rect.x() + int(std::ceil((right + 1) / ratio)) + metrics.horizontalAdvance(gap);
            QColor colour = countColour(item->palette, highlighted);
            if (!enabled) colour = item->palette.color(QPalette::Disabled, QPalette::Text);
            painter->setPen(colour);
            drawTabular(*painter, QString::number(*number), x, item->rect, metrics);
        }
        painter->restore();
    }

private:
    static const QAction* actionOf(const QWidget* widget, const QStyleOptionMenuItem* item, bool byPlace)
    {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        if (!menu) return nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->property(countProperty).isValid() && !isDestructive(action)) continue;
            if (action->text() != item->text) continue;
            // Painted rows are told apart by their place, so a plain row of the same text stays plain.
            if (!byPlace || menu->actionGeometry(action) == item->rect) return action;
        }
        return nullptr;
    }

    QImage render(const QStyleOptionMenuItem& item, const QWidget* widget, const QPainter* target) const
    {
        const qreal ratio = target->device() ? target->device()->devicePixelRatioF() : 1.0;
        QImage image((QSizeF(item.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-item.rect.topLeft());
        QProxyStyle::drawControl(CE_MenuItem, &item, &painter, widget);
        return image;
    }

    // The first and last pixel columns where the two pictures differ; -1 for both when they do not.
    static std::pair<int, int> changedColumns(const QImage& a, const QImage& b)
    {
        int left = -1;
        int right = -1;
        for (int y = 0; y < a.height(); ++y) {
            const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                if (rowA[x] == rowB[x]) continue;
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
        }
        return {left, right};
    }
};

RowStyle* sharedStyle()
{
    static QPointer<RowStyle> style;
    if (!style) {
        style = new RowStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void setCount(QAction* action, const QString& title, int count)
{
    action->setProperty(titleProperty, title);
    action->setProperty(countProperty, count);
    action->setText(QString(title).replace(u'&', QStringLiteral("&&")) + gap + QString::number(count));
}

std::optional<int> count(const QAction* action)
{
    const QVariant value = action->property(countProperty);
    if (!value.isValid()) return std::nullopt;
    return value.toInt();
}

void setDestructive(QAction* action, bool destructive)
{
    action->setProperty(destructiveProperty, destructive);
    if (action->property(titleProperty).toString().isEmpty())
        action->setProperty(titleProperty, action->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
}

bool isDestructive(const QAction* action)
{
    return action->property(destructiveProperty).toBool();
}

void use(QMenu* menu)
{
    menu->setStyle(sharedStyle());
}

QColor countColour(const QPalette& palette, bool highlighted)
{
    QColor colour = palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    colour.setAlphaF(highlighted ? 0.75f : 0.5f);
    return colour;
}

QColor destructiveColour(const QPalette& palette, bool highlighted)
{
    if (highlighted) return palette.color(QPalette::HighlightedText);
    // The system red, a little lighter on a dark menu so it reads as well.
    return palette.color(QPalette::Window).lightness() < 128 ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

}  // namespace vireko::MenuRows
