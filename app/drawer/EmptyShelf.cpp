/*
 * Chooses the wording for an empty shelf and draws it centred, with a chip button where the user
 * can do something about it. setState() picks the notice and replaces the button; layout() and
 * paint() both take the text's place from textRect(), which wraps the text anew, so the button
 * stays below the last line at any width.
 */
#include "app/drawer/EmptyShelf.h"

#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ChipButton.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace vireko {

namespace {

constexpr double spacing = 10;
constexpr double extraLineSpacing = 2;

// Lines of the notice's text wrapped to its width, each centred.
struct Wrapped {
    // Baselines are measured from the top of the whole text block.
    std::vector<std::pair<QString, double>> lines;  // text and its baseline offset
    double height = 0;
};

Wrapped wrap(const QString& text, double width)
{
    Wrapped out;
    const QFont font = ShelfStyle::smallFont();
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line is read: this call does the breaking that its
        // length, ascent and height depend on.
        line.setLineWidth(width);
        // A space left at the break would count in the line's width and push it off centre.
        out.lines.push_back({text.mid(line.textStart(), line.textLength()).trimmed(), y + line.ascent()});
        y += line.height() + extraLineSpacing;
    }
    layout.endLayout();
    // The gap after the last line is taken off again: three lines of 14 give 3 × 16 − 2 = 46.
    out.height = out.lines.empty() ? 0 : y - extraLineSpacing;
    return out;
}

}  // namespace

EmptyShelf::Notice EmptyShelf::notice(const State& s)
{
    // Filters come first, since they can hide items whatever the sources are; the case with both
    // sources must precede those with one.
    if (s.filtering)
        return {QStringLiteral("No items match these filters."), QStringLiteral("Clear Filters"), Action::clearFilters};
    if (s.claudeFound && s.watchesFolders)
        return {QStringLiteral("Nothing yet. What Claude makes, and new files in your watched folders, will appear here."),
                {}, Action::none};
    if (s.claudeFound)
        return {QStringLiteral("Nothing yet. Images, pages and documents Claude makes will appear here."), {},
                Action::none};
    if (s.watchesFolders)
        return {QStringLiteral("Nothing yet. New files in your watched folders will appear here."), {}, Action::none};
    return {QStringLiteral("Nothing here yet. Watch a folder, or run Claude Code."),
            QStringLiteral("Watch a Folder\u2026"), Action::watchFolder};
}

EmptyShelf::EmptyShelf(std::function<void()> clearFilters, std::function<void()> watchFolder)
    : clearFilters_(std::move(clearFilters)), watchFolder_(std::move(watchFolder))
{
    setAccessibleRole(QAccessible::StaticText);
    // state_ is still unset here, so even the default state differs from it and the first notice
    // gets built.
    setState({});
}

void EmptyShelf::setState(const State& state)
{
    // An unchanged state keeps the present button node.
    if (state_ == state) return;
    state_ = state;
    notice_ = notice(state);
    setAccessibleName(notice_.text);
    if (button_) {
        take(*button_);
        button_ = nullptr;
    }
    if (notice_.action != Action::none) {
        const Action action = notice_.action;
        button_ = &add<ChipButton>(notice_.button, [this, action] {
            // The function is copied before it runs, because it may lead to a new state that
            // removes this button and the lambda with it.
            auto run = action == Action::clearFilters ? clearFilters_ : watchFolder_;
            if (run) run();
        });
    }
    update();
}

QRectF EmptyShelf::textRect() const
{
    // Leaves 20 at each side: a width of 200 gives 160, and one under 40 gives 0.
    const double width = std::min(textWidth, std::max(bounds().width() - 40, 0.0));
    const double textHeight = wrap(notice_.text, width).height;
    const double buttonHeight = button_ ? button_->idealSize().height() + spacing : 0;
    // Text, gap and button are centred as one block: 46 of text and a button of 24 in a height of
    // 200 start at (200 − 46 − 34) / 2 = 60.
    const double top = (bounds().height() - textHeight - buttonHeight) / 2;
    return QRectF((bounds().width() - width) / 2, top, width, textHeight);
}

void EmptyShelf::layout()
{
    if (!button_) return;
    const QRectF text = textRect();
    const QSizeF b = button_->idealSize();
    button_->setFrame(QRectF((bounds().width() - b.width()) / 2, text.bottom() + spacing, b.width(), b.height()));
}

void EmptyShelf::paint(QPainter& painter)
{
    const QRectF rect = textRect();
    painter.setFont(ShelfStyle::smallFont());
    painter.setPen(ShelfStyle::tertiaryText());
    const QFontMetricsF metrics(ShelfStyle::smallFont());
    for (const auto& [line, baseline] : wrap(notice_.text, rect.width()).lines) {
        const double w = metrics.horizontalAdvance(line);
        // drawText() takes the baseline's left end, so each line is centred by its own measured
        // width.
        painter.drawText(QPointF(rect.center().x() - w / 2, rect.top() + baseline), line);
    }
}

}  // namespace vireko
