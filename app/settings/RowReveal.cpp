// Rows that come and go with the reveal animation.
#include "app/settings/RowReveal.h"

#include "core/motion/Motion.h"

#include <QBoxLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace vireko {

// Animates the room a row takes in its box layout while the row itself is shown or hidden at once.
// setShown() records a move and starts its fraction, the driver's frames turn the fractions into
// pixel heights, and settling lifts the height limit and drops the move. A row has at most one
// move at a time, because a new request first removes the old one.
RowReveal::RowReveal(QObject* parent)
    : QObject(parent),
      ownTimeline_(std::make_unique<QtTimeline>()),
      timeline_(ownTimeline_.get()),
      driver_(std::make_unique<FrameDriver>(*timeline_))
{
    connect(driver_.get(), &FrameDriver::frame, this, &RowReveal::frame);
}

RowReveal::~RowReveal()
{
    // The rows stay as they were asked to be, at their full height.
    for (auto& motion : moving_)
        finish(*motion);
    moving_.clear();
}

void RowReveal::useTimeline(Timeline& timeline)
{
    for (auto& motion : moving_)
        finish(*motion);
    moving_.clear();
    timeline_ = &timeline;
    driver_ = std::make_unique<FrameDriver>(*timeline_);
    connect(driver_.get(), &FrameDriver::frame, this, &RowReveal::frame);
    // The old driver worked on this timeline, so it goes after that driver has been replaced.
    ownTimeline_.reset();
}

std::vector<std::unique_ptr<RowReveal::Move>>::iterator RowReveal::find(const QWidget* row)
{
    return std::find_if(moving_.begin(), moving_.end(), [row](const auto& m) { return m->row == row; });
}

QWidget* RowReveal::ghostOf(const QWidget* row) const
{
    for (const auto& motion : moving_)
        if (motion->row == row) return motion->ghost;
    return nullptr;
}

void RowReveal::setShown(QWidget* row, bool shown)
{
    // Equal meanings have opposite values here: a visible row asked to show gives false != true
    // and returns.
    if (row->isHidden() != shown) return;
    const Animation animation = Motion::reveal();
    QWidget* parent = row->parentWidget();
    auto* box = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    const bool animate = revealing_ > 0 && animation.kind != Animation::Kind::none && box &&
                         row->window()->isVisible() && parent->isVisible();
    // A row that turns back part way starts from the room it has now.
    double from = shown ? 0 : 1;
    if (auto it = find(row); it != moving_.end()) {
        // The fraction must be read before the move is erased. A row turned back at 0.4 of its
        // height goes on from 0.4, not from 0 or 1.
        from = (*it)->fraction->value();
        delete (*it)->ghost.data();
        (*it)->row->setMaximumHeight(QWIDGETSIZE_MAX);
        moving_.erase(it);
    }
    if (!animate) {
        row->setVisible(shown);
        return;
    }
    auto motion = std::make_unique<Move>();
    motion->row = row;
    motion->fraction = std::make_unique<Animated>(*driver_, from);
    if (shown) {
        // The limit is set before show() so the row never takes its full height for a moment.
        row->setMaximumHeight(0);
        row->show();
        motion->height = row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->sizeHint().height();
        motion->height = std::max(motion->height, row->minimumSizeHint().height());
        // A fresh row starts at 0; one turned back at 0.4 with a height of 50 starts at 20 pixels.
        row->setMaximumHeight(int(std::lround(from * motion->height)));
    } else {
        motion->height = row->height();
        auto* ghost = new QLabel(parent);
        // The picture has to be taken while the row still has its size and is on screen, so hide()
        // comes last.
        ghost->setPixmap(row->grab());
        ghost->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ghost->setMinimumSize(0, 0);
        ghost->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ghost->setFixedHeight(int(std::lround(from * motion->height)));
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost->setAccessibleName(QString());
        // The picture takes the row's own place in the box, so the rows below close up smoothly.
        box->insertWidget(box->indexOf(row), ghost);
        ghost->show();
        motion->ghost = ghost;
        row->hide();
    }
    // Done once it has settled: the driver runs this after its last frame, when the value may go.
    motion->fraction->setOnSettled([this, done = motion.get()] { settle(done); });
    motion->fraction->animate(shown ? 1 : 0, animation);
    moving_.push_back(std::move(motion));
}

void RowReveal::frame()
{
    for (const auto& motion : moving_) {
        // A curve may run past its ends; 1.05 of a 40 pixel row is held at 40.
        const int height = int(std::lround(std::clamp(motion->fraction->value(), 0.0, 1.0) * motion->height));
        if (motion->ghost)
            motion->ghost->setFixedHeight(height);
        else if (motion->row)
            motion->row->setMaximumHeight(height);
    }
}

void RowReveal::settle(Move* done)
{
    auto it = std::find_if(moving_.begin(), moving_.end(), [done](const auto& m) { return m.get() == done; });
    if (it == moving_.end()) return;
    finish(**it);
    moving_.erase(it);
}

void RowReveal::finish(Move& motion)
{
    if (motion.ghost) {
        motion.ghost->hide();
        motion.ghost->deleteLater();
    }
    if (motion.row) motion.row->setMaximumHeight(QWIDGETSIZE_MAX);
}

}  // namespace vireko
