// The welcome page's colours, text styles and icon, and the controls it draws itself.
#include "app/shell/WelcomeControls.h"

#include "app/settings/SettingsStyle.h"
#include "app/shell/TrayIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace vireko {

namespace WelcomeStyle {

// Supplies the colours, fonts, labels and form rows of a page, the application's icon, and small
// widgets that paint themselves. The style functions build ordinary Qt objects, while each
// widget's paintEvent() draws from the widget's current state and the shared colours. A symbol
// keeps its name and progress as dynamic properties and repaints when either is set, so an outside
// animation only has to send progress values. Sections own a vertical layout, into which row()
// puts a symbol beside a title and its detail.
QColor green()
{
    return QColor(52, 199, 89);
}

QColor orange()
{
    return QColor(255, 149, 0);
}

QColor formColour()
{
    return SettingsColors::dynamic(QColor(255, 255, 255), QColor(42, 42, 42));
}

QColor secondary()
{
    return SettingsColors::dynamic(QColor(0, 0, 0, 140), QColor(255, 255, 255, 140));
}

void dim(QLabel* label)
{
    // The property marks the label as dimmed, so that it can be recognised later. The palette
    // holds the colour as it is now, so after a change of appearance this must be called again.
    label->setProperty("dim", true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, secondary());
    label->setPalette(p);
}

QFont pixelFont(int pixels, bool bold)
{
    QFont f = QApplication::font();
    // A size in pixels rather than points does not vary with the screen's font DPI, which suits
    // the fixed sizes used here.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel* label(const QString& text, int pixels, bool dimmed, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(pixelFont(pixels));
    l->setWordWrap(true);
    if (dimmed) dim(l);
    return l;
}

QHBoxLayout* row(QVBoxLayout* into, WelcomeSymbol* symbol, QLabel* title, QLabel* detail)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    // Rows as tall as a settings row.
    symbol->setMinimumHeight(30);
    line->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(title);
    text->addWidget(detail);
    // The text takes all the spare width, so a widget the caller adds to the returned line ends up
    // at the right edge.
    line->addLayout(text, 1);
    into->addLayout(line);
    return line;
}

QPixmap appIcon(qreal ratio)
{
    // The image has 80 × ratio pixels a side, 160 at ratio 2; with the ratio set on it, the
    // drawing below stays in 80-point coordinates.
    QImage tile(qRound(80 * ratio), qRound(80 * ratio), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    tile.setDevicePixelRatio(ratio);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 46));
    p.drawRoundedRect(QRectF(4, 4, 72, 72), 17, 17);
    // render() multiplies its ratio by the icon's size of 18, so this asks for 44 × ratio pixels,
    // 88 at ratio 2. Setting the plain ratio afterwards makes the glyph 44 points wide, and the
    // offset of 18 centres it: (80 - 44) / 2.
    QImage glyph = TrayIcon::render(false, ratio * 44.0 / TrayIcon::size, Qt::white);
    glyph.setDevicePixelRatio(ratio);
    p.drawImage(QPointF(18, 18), glyph);
    p.end();
    return QPixmap::fromImage(tile);
}

}  // namespace WelcomeStyle

WelcomeSymbol::WelcomeSymbol(const QString& name, int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(22, 22);
    setName(name);
}

void WelcomeSymbol::setName(const QString& name)
{
    setProperty("symbol", name);
    update();
}

void WelcomeSymbol::replace(const QString& name)
{
    // The old name must be saved before setName() overwrites it. At progress 0 only the old symbol
    // is visible, so the caller has to move the progress to 1 for the new one to show.
    previous_ = property("symbol").toString();
    setName(name);
    setProgress(0);
}

void WelcomeSymbol::setProgress(double progress)
{
    setProperty("progress", progress);
    update();
}

void WelcomeSymbol::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A symbol that was never animated has no progress property and is drawn in full.
    const double progress = property("progress").isValid() ? property("progress").toDouble() : 1.0;
    const double shown = std::clamp(progress, 0.0, 1.0);
    // The old symbol shrinks and fades as the new one grows in over it; the spring may overshoot.
    if (shown < 1 && !previous_.isEmpty()) {
        // Saving and restoring keeps the old symbol's scale from multiplying into the new one's.
        p.save();
        p.setOpacity(1 - shown);
        scaled(p, 1 - 0.4 * shown);
        paintSymbol(p, previous_);
        p.restore();
    }
    p.setOpacity(shown);
    // Opacity uses the clamped value but the size uses the raw one: at progress 1.1 the symbol is
    // opaque and drawn at 1.04 of its size, which gives the bounce.
    scaled(p, 0.6 + 0.4 * progress);
    paintSymbol(p, property("symbol").toString());
}

void WelcomeSymbol::scaled(QPainter& p, double factor) const
{
    // Moving the centre to the origin and back makes the symbol scale about its middle instead of
    // the top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(factor, factor);
    p.translate(-width() / 2.0, -height() / 2.0);
}

// Shapes are laid out as fractions of size_ in a square centred in the widget, so one drawing
// serves several sizes. A name that matches no branch draws nothing.
void WelcomeSymbol::paintSymbol(QPainter& p, const QString& name)
{
    const qreal s = size_;
    const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
    const QPointF c = box.center();
    const auto check = [&](const QColor& colour, qreal scale, qreal width) {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-0.26, 0.02) * s * scale);
        tick.lineTo(c + QPointF(-0.08, 0.2) * s * scale);
        tick.lineTo(c + QPointF(0.26, -0.18) * s * scale);
        p.strokePath(tick, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    if (name == QLatin1String("checkmark.circle.fill") ||
        name == QLatin1String("exclamationmark.circle.fill")) {
        const bool ok = name.startsWith(QLatin1String("checkmark"));
        p.setPen(Qt::NoPen);
        p.setBrush(ok ? WelcomeStyle::green() : WelcomeStyle::orange());
        p.drawEllipse(box);
        if (ok) {
            check(Qt::white, 1, s * 0.12);
        } else {
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(c.x() - s * 0.055, box.top() + s * 0.2, s * 0.11, s * 0.38), 1, 1);
            p.drawEllipse(QPointF(c.x(), box.top() + s * 0.75), s * 0.07, s * 0.07);
        }
    } else if (name == QLatin1String("circle.dashed")) {
        QPen pen(WelcomeStyle::secondary(), 1.5);
        // Dash lengths count in pen widths: 2 at a width of 1.5 gives dashes and gaps of 3 points.
        pen.setDashPattern({2, 2});
        p.setPen(pen);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    } else if (name == QLatin1String("power")) {
        const QPen pen(WelcomeStyle::secondary(), 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Qt takes angles in sixteenths of a degree, counterclockwise from three o'clock. Starting
        // at 120° and running 300° ends at 60°, which leaves a 60° opening at the top for the
        // upright line.
        p.drawArc(box.adjusted(1, 2, -1, 0), 120 * 16, 300 * 16);
        p.drawLine(QPointF(c.x(), box.top()), QPointF(c.x(), c.y() + 1));
    } else if (name == QLatin1String("chart.bar.xaxis")) {
        p.setPen(Qt::NoPen);
        p.setBrush(WelcomeStyle::secondary());
        const qreal w = s * 0.18;
        const qreal heights[] = {0.45, 0.75, 0.3};
        // At size 14 the bars are 2.52 wide and start 1.4, 5.6 and 9.8 from the left, each
        // standing just above the base line.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(box.left() + s * 0.1 + i * s * 0.3,
                                     box.bottom() - s * 0.12 - heights[i] * s, w, heights[i] * s),
                              1, 1);
        p.drawRect(QRectF(box.left(), box.bottom() - s * 0.08, s, 1.2));
    } else if (name == QLatin1String("checkmark")) {
        check(WelcomeStyle::secondary(), 1.2, 1.6);
    } else if (name == QLatin1String("minus")) {
        p.setPen(QPen(WelcomeStyle::secondary(), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(box.left() + s * 0.2, c.y()), QPointF(box.right() - s * 0.2, c.y()));
    }
}

WelcomeClose::WelcomeClose(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Close"));
    setToolTip(QStringLiteral("Close"));
}

void WelcomeClose::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsColors::selectedRow());
        p.drawEllipse(circle);
    }
    const QPointF c = circle.center();
    p.setPen(QPen(SettingsColors::secondaryText(), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
}

WelcomeSwitch::WelcomeSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(26, 15);
    setCursor(Qt::PointingHandCursor);
}

void WelcomeSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? QColor(0, 122, 255)
                           : SettingsColors::dynamic(QColor(0, 0, 0, 40), QColor(255, 255, 255, 50)));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The track is 25 × 14 inside the 26 × 15 widget, so the knob is 12 across. It starts at x =
    // 1.5 when off and 12.5 when on, one point from either end.
    const qreal d = track.height() - 2;
    const qreal x = isChecked() ? track.right() - 1 - d : track.left() + 1;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 1, d, d));
}

WelcomeSection::WelcomeSection(QWidget* parent) : QWidget(parent)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(14);
    rows->setAlignment(Qt::AlignVCenter);
}

QVBoxLayout* WelcomeSection::rows() const
{
    // The cast holds because the constructor installs a QVBoxLayout; giving a section another kind
    // of layout would break it.
    return static_cast<QVBoxLayout*>(layout());
}

void WelcomeSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(SettingsColors::groupBorder(), 1));
    p.setBrush(WelcomeStyle::formColour());
    // The half-point inset puts the one-point border on whole pixels and keeps it from being cut
    // at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace vireko
