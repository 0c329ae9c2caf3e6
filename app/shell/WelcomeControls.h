// The welcome page's look: its colours and text styles, the application's icon, and the controls it draws
// itself (symbols, the close button, the switch, the rounded sections and their rows).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vireko {

class WelcomeSymbol;

namespace WelcomeStyle {

inline constexpr int pageWidth = 480;

QColor green();
QColor orange();
// The page follows the desktop's appearance, as the settings window does.
QColor formColour();
QColor secondary();

// A label in the secondary colour, coloured again when the appearance changes.
void dim(QLabel* label);
QFont pixelFont(int pixels, bool bold = false);
// A word-wrapped label of `pixels` size, dimmed or not.
QLabel* label(const QString& text, int pixels, bool dimmed, QWidget* parent);
// A form row: the symbol, then the title over its detail, then what else the row holds (added by the caller).
QHBoxLayout* row(QVBoxLayout* into, WelcomeSymbol* symbol, QLabel* title, QLabel* detail);
// The application's icon: the tray glyph, white on a dark rounded tile, 80 points square.
QPixmap appIcon(qreal ratio);

}  // namespace WelcomeStyle

// The few symbols the page shows, drawn in code in a 22-point column.
class WelcomeSymbol : public QWidget {
public:
    WelcomeSymbol(const QString& name, int size, QWidget* parent);
    void setName(const QString& name);
    // Another symbol in place of this one; setProgress(0 … 1) moves from the old to the new.
    void replace(const QString& name);
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scaled(QPainter& p, double factor) const;
    void paintSymbol(QPainter& p, const QString& name);

    int size_;
    QString previous_;
};

// The window's own close button: a cross in a circle that shows on hover.
class WelcomeClose : public QAbstractButton {
public:
    explicit WelcomeClose(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// A small switch, on or off.
class WelcomeSwitch : public QAbstractButton {
public:
    explicit WelcomeSwitch(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A grouped form: rounded white sections on the window's grey.
class WelcomeSection : public QWidget {
public:
    explicit WelcomeSection(QWidget* parent);
    QVBoxLayout* rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vireko
