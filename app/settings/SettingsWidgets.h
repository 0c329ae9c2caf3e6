// The blocks every settings pane is built from: grouped sections, rows with a title and detail, the switch,
// the segmented and menu pickers, the whole-number field and the still preview of a row.
#pragma once

#include "core/model/ClosedRange.h"
#include "core/model/DisplayStyleChoice.h"
#include "core/model/Preferences.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace vireko {

class SettingsAdapter;

// A switch: on and off, drawn as a rounded track with a knob.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Title above a wrapping detail on the leading side, the control on the trailing side.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& title, std::optional<QString> detail, QWidget* control,
               QWidget* parent = nullptr);

    QString title() const { return title_->text(); }
    std::optional<QString> detail() const;
    void setDetail(const std::optional<QString>& detail);
    QWidget* control() const { return control_; }

protected:
    struct LabelOnly {};
    SettingRow(LabelOnly, const QString& title, std::optional<QString> detail, QWidget* parent);
    QVBoxLayout* labelColumn_ = nullptr;
    QLabel* title_;
    QLabel* detail_;
    QWidget* control_ = nullptr;
};

// A row whose control sits under its label, with a preview on the trailing side.
class PreviewedRow : public SettingRow {
    Q_OBJECT
public:
    PreviewedRow(const QString& title, std::optional<QString> detail, QWidget* control, QWidget* preview,
                 QWidget* parent = nullptr);
    QWidget* preview() const { return preview_; }

private:
    QWidget* preview_;
};

// A switch row: writes are the caller's, through `toggled`.
class SettingToggle : public SettingRow {
    Q_OBJECT
public:
    SettingToggle(const QString& title, std::optional<QString> detail, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return static_cast<ToggleSwitch*>(control()); }
    // Shows the stored value without reporting it as a click.
    void setOn(bool on);
};

// A group of rows on a rounded card, with an optional header above and footer below.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);
    // Rows are shown in the order added; hidden rows take no room and no separator.
    template <typename Row>
    Row* add(Row* row)
    {
        addWidget(row);
        return row;
    }
    void addWidget(QWidget* widget);
    // A block over the card's full width (the About pane's identity) in place of the header text.
    void setHeaderWidget(QWidget* widget);
    void setFooter(const QString& text);
    QString header() const;
    QWidget* card() const { return card_; }

private:
    QLabel* header_;
    QWidget* card_;
    QVBoxLayout* rows_;
    QLabel* footer_;
    QVBoxLayout* outer_;
};

// The scrolling form of one pane.
class PaneForm : public QScrollArea {
    Q_OBJECT
public:
    explicit PaneForm(QWidget* parent = nullptr);
    FormSection* section(const QString& header = {});

private:
    QVBoxLayout* sections_;
};

// Options side by side; `activated` reports a click, never a programmatic change.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const QString& accessibleName, QStringList options, QWidget* parent = nullptr);
    int current() const { return current_; }
    void setCurrent(int index);
    QStringList options() const { return options_; }
    QSize sizeHint() const override;
    QRect segmentRect(int index) const;

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList options_;
    int current_ = -1;
};

// A menu picker at its own size.
QComboBox* menuPicker(const QString& accessibleName, const QStringList& options, QWidget* parent = nullptr);
// Shows `index` without reporting it.
void showChoice(QComboBox* picker, int index);
void showChoice(SegmentedPicker* picker, int index);

// Up and down halves of a small stepper; Shift is read from the click or the key. Tab reaches it, and the
// Up and Down arrows step it as its halves do.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(const QString& accessibleName, QWidget* parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    void stepped(int direction, bool shift);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A whole number of one preference: typed text is committed on Return or when the field loses the focus,
// the stepper moves the stored value, and the unit word follows the stored value.
class WholeNumberField : public QWidget {
    Q_OBJECT
public:
    WholeNumberField(SettingsAdapter& settings, qint64 Preferences::*value, ClosedRange<qint64> range,
                     qint64 step, QString one, QString many, int width, QWidget* parent = nullptr);

    void commit();
    // Commits typing that has not been committed yet; nothing when the field shows what is stored.
    void commitTyping();
    void step(int direction, bool shift);
    QLineEdit* field() const { return field_; }
    Stepper* stepper() const { return stepper_; }
    QString unit() const { return unit_->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    qint64 stored() const;

    SettingsAdapter& settings_;
    qint64 Preferences::*value_;
    ClosedRange<qint64> range_;
    qint64 step_;
    QString one_;
    QString many_;
    QLineEdit* field_;
    Stepper* stepper_;
    QLabel* unit_;
    qint64 shown_;
};

// One line of text cut in the middle when it does not fit (paths).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// Label helpers in the settings' type sizes.
QLabel* secondaryLabel(const QString& text, int pixelSize, QWidget* parent = nullptr);

}  // namespace vireko
