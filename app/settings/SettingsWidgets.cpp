// The shared blocks of the settings panes.
#include "app/settings/SettingsWidgets.h"

#include "app/settings/SettingsAdapter.h"
#include "app/settings/SettingsStyle.h"
#include "core/settings/PaneRules.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vireko {

namespace {

// Builds the blocks of a settings pane: a scrolling form stacks sections, a section puts rows in a
// painted card, and a row pairs its labels with a control. User input leaves the controls as
// signals, whereas showing a stored value is kept silent, so a refresh is not taken for an edit.
// The number field is the exception that knows the settings: it writes its own preference and
// listens for stores to update itself. Widgets are mostly created without a parent and get one
// when their layout is attached.
QFont pixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

void colourText(QLabel* label, const QColor& colour)
{
    // Plain label text is drawn in the WindowText role, so changing that one role is enough.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

QLabel* secondaryLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(pixelFont(pixelSize));
    colourText(label, SettingsColors::secondaryText());
    return label;
}

// --- ToggleSwitch

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent)
{
    // Being checkable makes the base class flip the state on a click or the space bar and send the
    // signals; this class adds the looks.
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // A click does not take the focus, so the focus ring shows for people who move by keyboard.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return {34, 20};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one pixel rim leaves room for the focus ring, which would otherwise be cut off at the
    // widget's edge.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? QColor(53, 132, 228)
                              : SettingsColors::dynamic(QColor(0, 0, 0, 40), QColor(255, 255, 255, 50));
    // The opacity is scaled, not replaced, so the faint off track fades in proportion too: 40
    // becomes 18.
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = track.height() - 4;
    // At the hinted size of 34 by 20 the track runs from 1 to 33 and the knob is 14 wide, so its
    // left edge sits at 3 when off and at 17 when on.
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    const QRectF knob(x, track.top() + 2, d, d);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(knob.translated(0, 0.6));
    p.setBrush(isEnabled() ? QColor(255, 255, 255) : QColor(245, 245, 245));
    p.drawEllipse(knob);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(53, 132, 228, 120), 2));
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), track.height() / 2, track.height() / 2);
    }
}

// --- SettingRow

SettingRow::SettingRow(LabelOnly, const QString& title, std::optional<QString> detail, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)), detail_(secondaryLabel({}, 11))
{
    title_->setFont(pixelFont(13));
    colourText(title_, SettingsColors::primaryText());
    detail_->setWordWrap(true);
    // The column is not yet part of any layout here. The constructor that delegates to this one
    // has to place it, which is how one set of labels serves both row shapes.
    labelColumn_ = new QVBoxLayout;
    labelColumn_->setSpacing(2);
    labelColumn_->setContentsMargins(0, 0, 0, 0);
    labelColumn_->addWidget(title_);
    labelColumn_->addWidget(detail_);
    setDetail(detail);
}

SettingRow::SettingRow(const QString& title, std::optional<QString> detail, QWidget* control, QWidget* parent)
    : SettingRow(LabelOnly{}, title, std::move(detail), parent)
{
    control_ = control;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(16);
    // The labels take the spare width, which pushes the control to the right edge.
    layout->addLayout(labelColumn_, 1);
    // A row may have no control and then holds just its labels.
    if (control_) layout->addWidget(control_, 0, Qt::AlignVCenter | Qt::AlignRight);
    setMinimumHeight(40);
}

std::optional<QString> SettingRow::detail() const
{
    // This asks whether the label itself was hidden, not whether it is on screen, so the answer is
    // also right while the pane is not shown.
    if (detail_->isHidden()) return std::nullopt;
    return detail_->text();
}

void SettingRow::setDetail(const std::optional<QString>& detail)
{
    detail_->setText(detail.value_or(QString()));
    // No detail and an empty detail differ: the first takes no room, the second keeps a blank
    // line.
    detail_->setVisible(detail.has_value());
}

PreviewedRow::PreviewedRow(const QString& title, std::optional<QString> detail, QWidget* control,
                           QWidget* preview, QWidget* parent)
    : SettingRow(LabelOnly{}, title, std::move(detail), parent), preview_(preview)
{
    control_ = control;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 11, 12, 11);
    layout->setSpacing(16);
    labelColumn_->addSpacing(6);
    // The control sits under the labels instead of at the right edge, which is left to the
    // preview.
    labelColumn_->addWidget(control_, 0, Qt::AlignLeft);
    // Wrapping the column in a widget lets the labels and the control be centred as one block
    // beside the preview.
    auto* column = new QWidget;
    column->setLayout(labelColumn_);
    layout->addWidget(column, 1, Qt::AlignVCenter);
    layout->addWidget(preview_, 0, Qt::AlignVCenter);
}

SettingToggle::SettingToggle(const QString& title, std::optional<QString> detail, QWidget* parent)
    : SettingRow(title, std::move(detail), new ToggleSwitch(title), parent)
{
}

void SettingToggle::setOn(bool on)
{
    // Without the block, setting the stored state would send the same toggled signal as a click.
    // The switch still repaints.
    QSignalBlocker block(toggle());
    toggle()->setChecked(on);
}

// --- FormSection

namespace {

// The rounded card with hairlines between its visible rows.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the middle of the one pixel pen on pixel centres, so the
        // border is sharp and not cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(SettingsColors::groupBorder(), 1));
        p.setBrush(SettingsColors::groupFill());
        p.drawRoundedRect(r, 10, 10);
        p.setPen(QPen(SettingsColors::separator(), 1));
        bool first = true;
        for (QObject* child : children()) {
            // The card's layout is among its children as well, and the cast passes over it.
            auto* w = qobject_cast<QWidget*>(child);
            // Hidden rows are skipped before the first-row test, so when the top row is hidden the
            // next one gets no line at the card's top edge.
            if (!w || w->isHidden()) continue;
            // A line that belongs to the row above (a notice) has no hairline between them.
            if (!first && !w->property("attached").toBool())
                p.drawLine(QPointF(12, w->y() + 0.5), QPointF(width() - 12, w->y() + 0.5));
            first = false;
        }
    }
};

}  // namespace

FormSection::FormSection(const QString& header, QWidget* parent)
    : QWidget(parent),
      header_(new QLabel(header)),
      card_(new Card),
      rows_(new QVBoxLayout(card_)),
      footer_(secondaryLabel({}, 11)),
      outer_(new QVBoxLayout(this))
{
    header_->setFont(pixelFont(13, QFont::DemiBold));
    colourText(header_, SettingsColors::primaryText());
    header_->setContentsMargins(4, 0, 0, 2);
    header_->setVisible(!header.isEmpty());
    rows_->setContentsMargins(0, 0, 0, 0);
    // With no gap, each row starts where the one above ends, and the card can draw its line at the
    // row's own top.
    rows_->setSpacing(0);
    footer_->setWordWrap(true);
    footer_->setContentsMargins(4, 2, 4, 0);
    footer_->hide();
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(6);
    outer_->addWidget(header_);
    outer_->addWidget(card_);
    outer_->addWidget(footer_);
}

void FormSection::addWidget(QWidget* widget)
{
    rows_->addWidget(widget);
}

void FormSection::setHeaderWidget(QWidget* widget)
{
    // The label is hidden but keeps its text, so header() still answers with the original title.
    header_->hide();
    outer_->insertWidget(0, widget);
}

void FormSection::setFooter(const QString& text)
{
    footer_->setText(text);
    // An empty text hides the footer, which also removes the spacing above it.
    footer_->setVisible(!text.isEmpty());
}

QString FormSection::header() const
{
    return header_->text();
}

PaneForm::PaneForm(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view, so long details wrap and the horizontal bar can
    // stay off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, SettingsColors::windowBackground());
    content->setPalette(palette);
    // A plain widget does not paint its palette's background unless told to.
    content->setAutoFillBackground(true);
    sections_ = new QVBoxLayout(content);
    sections_->setContentsMargins(20, 4, 24, 24);
    sections_->setSpacing(20);
    // The stretch takes up the spare height below the sections and has to stay the last item.
    sections_->addStretch(1);
    setWidget(content);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    // A thin overlay-style bar rather than the toolkit's arrowed one.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 70); border-radius: 3px; min-height: 40px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

FormSection* PaneForm::section(const QString& header)
{
    auto* section = new FormSection(header);
    // Inserting before the stretch keeps the sections in the order of the calls: with the stretch
    // alone the index is 0, with one section present it is 1.
    sections_->insertWidget(sections_->count() - 1, section);
    return section;
}

// --- SegmentedPicker

SegmentedPicker::SegmentedPicker(const QString& accessibleName, QStringList options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setAccessibleName(accessibleName);
    setFont(pixelFont(12));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SegmentedPicker::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < options_.size(); ++i)
        width += segmentRect(i).width();
    // The 4 is the 2 pixel rim on both sides. Three options at the minimum width of 56 give 172.
    return {width + 4, 26};
}

// Size, painting and mouse hits all use this one calculation, so what is drawn and what is clicked
// agree. Text widths of 20 and 40 give segments of 56 and 66 pixels, the second starting at 58.
QRect SegmentedPicker::segmentRect(int index) const
{
    // Widths are measured in the regular font, so the heavier text of the chosen option does not
    // move the segments.
    const QFontMetrics metrics(font());
    int x = 2;
    for (int i = 0; i < index; ++i)
        x += qMax(56, metrics.horizontalAdvance(options_[i]) + 26);
    return QRect(x, 2, qMax(56, metrics.horizontalAdvance(options_[index]) + 26), 22);
}

void SegmentedPicker::setCurrent(int index)
{
    // No signal is sent from here; the mouse and key handlers announce the choice themselves,
    // which lets code show a value silently.
    if (index == current_) return;
    current_ = index;
    update();
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(SettingsColors::dynamic(QColor(0, 0, 0, 18), QColor(255, 255, 255, 20)));
    p.drawRoundedRect(outer, 7, 7);
    for (int i = 0; i < options_.size(); ++i) {
        const QRectF r = segmentRect(i);
        if (i == current_) {
            p.setBrush(QColor(0, 0, 0, 22));
            p.drawRoundedRect(r.translated(0, 0.5), 5.5, 5.5);
            p.setBrush(SettingsColors::dynamic(QColor(255, 255, 255), QColor(92, 92, 92)));
            p.drawRoundedRect(r, 5.5, 5.5);
        } else if (i > 0 && i - 1 != current_) {
            p.setPen(QPen(SettingsColors::separator(), 1));
            p.drawLine(QPointF(r.left(), r.top() + 5), QPointF(r.left(), r.bottom() - 4));
            p.setPen(Qt::NoPen);
        }
        p.setPen(SettingsColors::primaryText());
        QFont f = font();
        if (i == current_) f.setWeight(QFont::Medium);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, options_[i]);
        p.setPen(Qt::NoPen);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < options_.size(); ++i) {
        // A press on the rim hits no segment and does nothing, while a press on the current option
        // is still announced.
        if (segmentRect(i).contains(event->position().toPoint())) {
            setCurrent(i);
            Q_EMIT activated(i);
            return;
        }
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    int next = current_;
    if (event->key() == Qt::Key_Left)
        next = qMax(0, current_ - 1);
    else if (event->key() == Qt::Key_Right)
        next = qMin(int(options_.size()) - 1, current_ + 1);
    else
        return QWidget::keyPressEvent(event);
    if (next != current_) {
        setCurrent(next);
        Q_EMIT activated(next);
    }
}

QComboBox* menuPicker(const QString& accessibleName, const QStringList& options, QWidget* parent)
{
    auto* picker = new QComboBox(parent);
    picker->addItems(options);
    picker->setAccessibleName(accessibleName);
    // The width follows the longest option, so it does not jump as the choice changes.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    picker->setFont(pixelFont(12));
    return picker;
}

void showChoice(QComboBox* picker, int index)
{
    // A combo box announces index changes made by code as well, so its signals are held back while
    // the stored choice is shown.
    QSignalBlocker block(picker);
    picker->setCurrentIndex(index);
}

void showChoice(SegmentedPicker* picker, int index)
{
    // No block is needed, as setCurrent() sends nothing.
    picker->setCurrent(index);
}

// --- Stepper and WholeNumberField

Stepper::Stepper(const QString& accessibleName, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize Stepper::sizeHint() const
{
    return {15, 24};
}

void Stepper::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(SettingsColors::groupBorder().darker(130), 1));
    p.setBrush(SettingsColors::dynamic(QColor(255, 255, 255), QColor(70, 70, 70)));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(SettingsColors::primaryText(), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double cx = r.center().x();
    const double mid = r.center().y();
    // The two arrows lie evenly about the middle: at a height of 24 the upper spans 6 to 9 and the
    // lower 15 to 18.
    p.drawPolyline(QPolygonF({QPointF(cx - 3, mid - 3), QPointF(cx, mid - 6), QPointF(cx + 3, mid - 3)}));
    p.drawPolyline(QPolygonF({QPointF(cx - 3, mid + 3), QPointF(cx, mid + 6), QPointF(cx + 3, mid + 3)}));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(53, 132, 228, 120), 2));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// The stepper holds no number. It reports a direction and whether Shift was down, and the listener
// decides how far to go. Other keys go to the base class, which passes them on to the parent.
void Stepper::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (event->key() == Qt::Key_Up)
        Q_EMIT stepped(1, shift);
    else if (event->key() == Qt::Key_Down)
        Q_EMIT stepped(-1, shift);
    else
        QWidget::keyPressEvent(event);
}

void Stepper::mousePressEvent(QMouseEvent* event)
{
    // The upper half counts up: at a height of 24, a press at 11 steps up and one at 12 steps
    // down.
    const bool up = event->position().y() < height() / 2.0;
    Q_EMIT stepped(up ? 1 : -1, event->modifiers().testFlag(Qt::ShiftModifier));
}

// The member pointer binds the field to one whole number in the preferences, so the same widget
// serves any of them. The shown number is remembered apart from the text, which is how a change
// made elsewhere is told from unfinished typing.
WholeNumberField::WholeNumberField(SettingsAdapter& settings, qint64 Preferences::*value,
                                   ClosedRange<qint64> range, qint64 step, QString one, QString many,
                                   int width, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      value_(value),
      range_(range),
      step_(step),
      one_(std::move(one)),
      many_(std::move(many)),
      field_(new QLineEdit),
      stepper_(new Stepper(many_)),
      unit_(secondaryLabel({}, 12)),
      shown_(stored())
{
    QString label = many_;
    // An empty string has no first letter to change, hence the test.
    if (!label.isEmpty()) label[0] = label[0].toUpper();
    field_->setAccessibleName(label);
    stepper_->setAccessibleName(label);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(12);
    field_->setFont(digits);
    field_->setFixedWidth(width);
    unit_->setContentsMargins(2, 0, 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(field_);
    layout->addWidget(stepper_);
    layout->addWidget(unit_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    field_->setText(QString::number(shown_));
    unit_->setText(PaneRules::unitWord(shown_, one_, many_));
    connect(field_, &QLineEdit::returnPressed, this, &WholeNumberField::commit);
    // Leaving the field commits as Return does, changed or not.
    field_->installEventFilter(this);
    connect(stepper_, &Stepper::stepped, this, &WholeNumberField::step);
    // The field's own writes come back through this signal too, so refresh() has to cope with a
    // number it already shows.
    connect(&settings_, &SettingsAdapter::prefsSet, this, &WholeNumberField::refresh);
}

bool WholeNumberField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::FocusOut) commit();
    // The event is watched, not consumed, so the line edit still handles its loss of focus.
    return QWidget::eventFilter(watched, event);
}

qint64 WholeNumberField::stored() const
{
    return settings_.prefs().*value_;
}

void WholeNumberField::commit()
{
    // The number that comes back may differ from what was typed, so it is this result that gets
    // stored and then written back into the field.
    const qint64 number = Preferences::whole(field_->text(), stored(), range_);
    settings_.settings().edit([&](Preferences& p) { p.*value_ = number; });
    shown_ = number;
    field_->setText(QString::number(number));
    unit_->setText(PaneRules::unitWord(number, one_, many_));
}

void WholeNumberField::commitTyping()
{
    // Text equal to the shown number stores nothing: with 30 shown, "30" is left alone and "45" is
    // committed. Return and leaving the field make no such test.
    if (field_->text() != QString::number(shown_)) commit();
}

void WholeNumberField::step(int direction, bool shift)
{
    // The step counts from the stored number, not from the text, so typing not yet committed is
    // replaced by the result.
    const qint64 number = PaneRules::stepped(stored(), direction, step_, shift, range_);
    settings_.settings().edit([&](Preferences& p) { p.*value_ = number; });
    shown_ = number;
    field_->setText(QString::number(number));
    unit_->setText(PaneRules::unitWord(number, one_, many_));
}

void WholeNumberField::refresh()
{
    const qint64 now = stored();
    unit_->setText(PaneRules::unitWord(now, one_, many_));
    // This signal follows every store, including those to other preferences. If this number did
    // not change, the text is left alone: with 30 stored and "4" typed so far, the "4" stays.
    if (now == shown_) return;
    // A change made elsewhere replaces what is shown, typing included.
    shown_ = now;
    field_->setText(QString::number(now));
}

// Draws the label's text itself so that it can be shortened to the width at hand on each paint.
// text() keeps the full string, and a wider label shows more of it.
void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QRect area = contentsRect();
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

}  // namespace vireko
