// Sizes of the update window's views, and the fonts and text colours they share.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;

namespace vireko::UpdateLayout {

inline constexpr int releaseWidth = 600;
inline constexpr int statusWidth = 400;
inline constexpr int notesHeight = 250;
inline constexpr int iconSize = 64;
inline constexpr double iconInset = 64.0 * 100.0 / 1024.0;  // 6.25: the icon's own margin, taken back
inline constexpr int padding = 20;
inline constexpr int titleGap = 4;
inline constexpr int small = 8;
inline constexpr int section = 16;
inline constexpr int corner = 6;
inline constexpr int notesPadding = 12;
inline constexpr int releaseGap = 20;
inline constexpr int buttonsTop = 20;
inline constexpr int groupGap = 12;
inline constexpr int bulletWidth = 11;
inline constexpr int noteGap = 8;

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// Secondary and tertiary text: the window text at lower emphasis.
QColor secondary(const QWidget* widget);
QColor tertiary(const QWidget* widget);
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight = QFont::Normal,
              QWidget* parent = nullptr);
void setColor(QLabel* label, const QColor& color);

// The application icon at 64 points, drawn with its own margin pulled back on the leading side.
class IconView : public QWidget {
public:
    explicit IconView(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vireko::UpdateLayout
