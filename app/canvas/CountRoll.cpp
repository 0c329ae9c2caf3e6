// The rolling count.
#include "app/canvas/CountRoll.h"

#include "app/canvas/TabularText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace vireko {

void CountRoll::set(const QString& text, const Animation& animation)
{
    // Setting the text already shown leaves a running roll undisturbed.
    if (text == current_) return;
    previous_ = current_;
    current_ = text;
    // The first text has nothing to roll out, so it appears at once.
    if (animation.kind == Animation::Kind::none || previous_.isEmpty()) {
        progress_.jump(1);
        return;
    }
    // Progress already heads for 1 from the last change, so it must return to 0 first or there
    // would be no distance to animate.
    progress_.jump(0);
    progress_.animate(1, animation);
}

void CountRoll::paint(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font) const
{
    const double p = progress_.value();
    if (!progress_.isMoving() || p >= 1) {
        TabularText::draw(painter, box, alignment, font, current_);
        return;
    }
    // With a line height of 20 the travel is 12: at p = 0.25 the old text is 3 up at opacity 0.75
    // and the new one 9 below its place at 0.25.
    const double rise = QFontMetricsF(font).height() * 0.6;
    // Opacity needs the range 0 to 1, while the offsets use p itself and follow a spring that dips
    // below 0.
    const double in = std::clamp(p, 0.0, 1.0);
    // Texts of one length keep the figures they share; otherwise the whole text rolls.
    if (previous_.size() == current_.size()) {
        // From 128 to 131, the 1 stays in same, 28 goes to leaving and 31 to arriving.
        QString same = current_;
        QString leaving = previous_;
        QString arriving = current_;
        for (qsizetype i = 0; i < current_.size(); ++i) {
            const bool kept = previous_.at(i) == current_.at(i);
            // A figure space stands in for a moving figure, so the others keep their cells.
            const QChar blank(0x2007);
            same[i] = kept ? current_.at(i) : blank;
            leaving[i] = kept ? blank : previous_.at(i);
            arriving[i] = kept ? blank : current_.at(i);
        }
        TabularText::draw(painter, box, alignment, font, same);
        painter.save();
        // Multiplied into the painter's opacity, so a fade set by the caller still applies.
        painter.setOpacity(painter.opacity() * (1 - in));
        TabularText::draw(painter, box.translated(0, -rise * p), alignment, font, leaving);
        painter.restore();
        painter.save();
        painter.setOpacity(painter.opacity() * in);
        TabularText::draw(painter, box.translated(0, rise * (1 - p)), alignment, font, arriving);
        painter.restore();
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * (1 - in));
    TabularText::draw(painter, box.translated(0, -rise * p), alignment, font, previous_);
    painter.restore();
    painter.save();
    painter.setOpacity(painter.opacity() * in);
    TabularText::draw(painter, box.translated(0, rise * (1 - p)), alignment, font, current_);
    painter.restore();
}

}  // namespace vireko
