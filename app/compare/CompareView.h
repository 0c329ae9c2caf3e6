// The compare viewer's card: header with title, version label and close button; the canvas of the mode in
// force; the version strip and an info row with prompt, pixel sizes and the mode picker. It grows out of the
// thumbnail while the state is not presented, moving with the animation scope in which `presented` changed,
// and takes no keys.
#pragma once

#include "app/compare/CompareCanvas.h"
#include "core/compare/CompareState.h"
#include "core/motion/Animation.h"

#include <QTimeZone>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

namespace vireko {

class CompareView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<double()>;

    // Card coordinates: origin at the card's top left, the card as large as the state's surface.
    struct Layout {
        QRectF card;
        QRectF title;
        QRectF label;
        QRectF close;
        QRectF canvas;
        QRectF strip;
        QRectF prompt;
        QRectF details;
        QRectF picker;
        std::array<QRectF, 3> chips;
    };

    // `now` gives the seconds that animations run on; the state must outlive the view.
    CompareView(CompareState& state, Clock now, QWidget* parent = nullptr);

    Layout layout() const;
    CompareState& state() const { return state_; }
    // Where the card sits in the widget now: its scale about its centre and its top left.
    QTransform cardTransform() const;
    // Draws the state's `presented` as it is now, ending a zoom under way.
    void jumpToPresentation();
    // The panel's own alpha: 0 while it waits to zoom in.
    void setPanelAlpha(double alpha);
    double panelAlpha() const { return panelAlpha_; }
    // While zooming, clicks must not land on a moving target.
    void setIgnoresMouse(bool ignores) { ignoresMouse_ = ignores; }
    bool ignoresMouse() const { return ignoresMouse_; }
    // The zone that times are written in (the system's by default).
    void setTimeZone(const QTimeZone& zone) { zone_ = zone; }
    // "Today" for the version label.
    void setToday(std::function<Date()> today) { today_ = std::move(today); }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Drag { none, strip, wipe, close, chip };
    void stateChanged(int fields);
    void animateFrames();
    QPointF toCard(const QPointF& widgetPoint) const;
    void paintCard(QPainter& p, const Layout& l, double now);
    void paintHeader(QPainter& p, const Layout& l);
    void paintCanvas(QPainter& p, const Layout& l);
    void paintFooter(QPainter& p, const Layout& l, double now);
    void paintPicker(QPainter& p, const Layout& l, double now);
    bool drawsWipe() const;
    void dragTo(const QPointF& cardPoint);

    CompareState& state_;
    Clock now_;
    std::function<Date()> today_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    CompareCanvas::Pictures pictures_;
    QImage difference_;
    bool differenceValid_ = false;
    AnimatedValue presence_;
    AnimatedValue chrome_;
    AnimatedValue dots_{1};
    int dotsFrom_ = 0;
    int shownIndex_ = 0;
    AnimatedValue highlightX_;
    AnimatedValue highlightW_;
    bool highlightPlaced_ = false;
    double panelAlpha_ = 1;
    bool ignoresMouse_ = false;
    bool closeHover_ = false;
    Drag drag_ = Drag::none;
    int pressedChip_ = -1;
    QTimer frames_;
};

}  // namespace vireko
