// The welcome window's page, laid out top to bottom, its motion (the steps' changes and its height) and its
// life: shown, refitted, closed.
#include "app/shell/WelcomeWindow.h"

#include "app/settings/SettingsStyle.h"
#include "app/shell/WelcomeControls.h"
#include "app/shell/WelcomeSteps.h"
#include "core/model/WelcomeText.h"
#include "core/motion/Motion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vireko {

using namespace WelcomeStyle;

// Builds the page once and then moves it with three animated values on one frame driver: the turn
// of the first step's symbol, the arrival of the share answer and the window's height. A slot or
// button changes the content first, then sets a value going and asks for a frame, and frame()
// carries the values into the steps and the geometry. The steps widget keeps what was tried and
// answered, so each of those changes runs once. New content that alters the height needs fit()
// afterwards.
bool WelcomeWindow::isDue(const UserDefaults& defaults)
{
    return WelcomeText::isDue(defaults);
}

WelcomeWindow::WelcomeWindow(Hooks hooks, UserDefaults& defaults, AppActivation& activation, bool claudeFound,
                             QWidget* parent)
    // The page fills the whole window, up to its top edge, with only a close button of its own: some window
    // managers (openbox) put iconify and maximise buttons on every title bar they draw, whatever the hints.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      hooks_(std::move(hooks)),
      defaults_(defaults),
      activation_(activation),
      claudeFound_(claudeFound),
      ownTimeline_(std::make_unique<QtTimeline>())
{
    // Comes before fit() below, which needs the height value. The steps do not exist yet, which is
    // why frame() tests for them.
    useTimeline(*ownTimeline_);
    setWindowTitle(WelcomeText::title);
    // Closing only hides the window, so the object and the answers held in its steps stay until
    // the owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    applyColours();
    // The desktop's palette changes (a dark appearance) reach the application object.
    qApp->installEventFilter(this);
    // Takes the focus itself, so no control starts focused.
    setFocusPolicy(Qt::StrongFocus);

    page_ = new QVBoxLayout(this);
    page_->setContentsMargins(0, 28, 0, 28);
    page_->setSpacing(0);

    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon(devicePixelRatioF()));
    icon->setFixedSize(80, 80);
    icon->setAccessibleName(QString());
    page_->addWidget(icon, 0, Qt::AlignHCenter);

    auto* heading = label(WelcomeText::title, 22, false, this);
    heading->setFont(pixelFont(22, true));
    heading->setAlignment(Qt::AlignHCenter);
    page_->addSpacing(12);
    page_->addWidget(heading);

    auto* summary = label(WelcomeText::summary, 13, true, this);
    summary->setAlignment(Qt::AlignHCenter);
    summary->setFixedWidth(392);
    page_->addSpacing(6);
    page_->addWidget(summary, 0, Qt::AlignHCenter);

    // Five items stand before it (icon, gap, heading, gap, summary), so the status gap goes to
    // index 5 and the status to 6, on every rebuild too.
    statusIndex_ = page_->count();
    buildStatus();

    if (hooks_.withoutX) {
        auto* note = label(WelcomeText::withoutX, 12, false, this);
        note->setObjectName(QStringLiteral("withoutX"));
        note->setAlignment(Qt::AlignHCenter);
        note->setFixedWidth(432);
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, orange().darker(130));
        note->setPalette(p);
        page_->addSpacing(8);
        page_->addWidget(note, 0, Qt::AlignHCenter);
    }

    // The steps take the hooks by value: a later change to hooks_ would not reach them.
    steps_ = new WelcomeSteps(hooks_, this);
    steps_->onAnswer = [this](bool share) { answer(share); };
    page_->addWidget(steps_);

    // The close button, at the top right where the desktop puts it, over the page.
    closeButton_ = new WelcomeClose(this);
    // It is not in page_, so resizeEvent has to place it.
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { close(); });

    done_ = new QPushButton(WelcomeText::done, this);
    done_->setMinimumWidth(90);
    done_->setDefault(true);
    done_->setFocusPolicy(Qt::TabFocus);
    connect(done_, &QPushButton::clicked, this, [this] { close(); });
    page_->addSpacing(2);
    page_->addWidget(done_, 0, Qt::AlignHCenter);

    // The settings are read before the height is measured, and the centring below needs the size
    // that fit() sets.
    refresh();
    fit();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// Members go in reverse order of declaration: the animated values first, then the driver they were
// made on, then the timeline.
WelcomeWindow::~WelcomeWindow() = default;

bool WelcomeWindow::triedShelf() const
{
    return steps_->triedShelf();
}

std::optional<bool> WelcomeWindow::shareAnswer() const
{
    return steps_->shareAnswer();
}

// Used for the first build and for each change. It leaves the window's height alone, so the caller
// has to run fit() afterwards.
void WelcomeWindow::buildStatus()
{
    if (status_) {
        page_->removeWidget(status_);
        delete status_;
        // The spacing item before the status goes with it.
        delete page_->takeAt(statusIndex_);
    }
    if (claudeFound_) {
        status_ = new QWidget(this);
        auto* line = new QHBoxLayout(status_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addStretch(1);
        line->addWidget(new WelcomeSymbol(QStringLiteral("checkmark.circle.fill"), 13, status_));
        auto* text = label(WelcomeText::found, 13, true, status_);
        // On one line the text keeps its natural width, and the two stretches centre it together
        // with the symbol.
        text->setWordWrap(false);
        line->addWidget(text);
        line->addStretch(1);
        page_->insertSpacing(statusIndex_, 16);
        page_->insertWidget(statusIndex_ + 1, status_);
    } else {
        auto* form = new WelcomeSection(this);
        form->setFixedSize(432, 76);
        row(form->rows(), new WelcomeSymbol(QStringLiteral("exclamationmark.circle.fill"), 17, form),
            label(WelcomeText::notSetUp, 13, false, form),
            label(WelcomeText::notSetUpDetail, 11, true, form));
        status_ = form;
        page_->insertSpacing(statusIndex_, 8);
        page_->insertWidget(statusIndex_ + 1, status_, 0, Qt::AlignHCenter);
    }
    status_->setObjectName(QStringLiteral("agentStatus"));
    status_->setProperty("found", claudeFound_);
    // A child added to a window that already shows stays hidden until it is shown itself.
    status_->show();
}

void WelcomeWindow::refresh()
{
    steps_->refresh();
}

// The values refer to the driver, so they go before it is replaced. The new ones rest at their
// ends, 1 for both swaps, while height 0 means "not measured yet": fit() must run before the next
// frame, or frame() would shrink the window to nothing. A timeline passed in is not owned and has
// to outlive its use here.
void WelcomeWindow::useTimeline(Timeline& timeline)
{
    trySwap_.reset();
    answerSwap_.reset();
    height_.reset();
    driver_ = std::make_unique<FrameDriver>(timeline);
    connect(driver_.get(), &FrameDriver::frame, this, &WelcomeWindow::frame);
    trySwap_ = std::make_unique<Animated>(*driver_, 1);
    answerSwap_ = std::make_unique<Animated>(*driver_, 1);
    height_ = std::make_unique<Animated>(*driver_, 0);
    // Only now is the old driver gone, so the clock it ran on can be freed.
    if (&timeline != ownTimeline_.get()) ownTimeline_.reset();
}

void WelcomeWindow::frame()
{
    if (steps_) {
        steps_->setTryProgress(trySwap_->value());
        // The spring may overshoot, and the answer accepts only 0 … 1: 1.04 is passed on as 1. The
        // symbol above takes the raw value.
        steps_->setAnswerProgress(std::clamp(answerSwap_->value(), 0.0, 1.0), answerSwap_->isMoving());
    }
    const int shown = int(std::lround(height_->value()));
    // The second test catches the last step: at rest on 412 with the window still at 411, it is
    // resized once more.
    if (height_->isMoving() || shown != height()) resizeKeepingTop(shown);
}

void WelcomeWindow::resizeKeepingTop(int height)
{
    // Read before setFixedSize, which may itself change the geometry. The fixed size has to change
    // first, since the old limits would clamp the new height.
    const QRect now = geometry();
    setFixedSize(pageWidth, height);
    setGeometry(QRect(now.topLeft(), QSize(pageWidth, height)));
}

void WelcomeWindow::fit()
{
    // Applies pending layout changes, so the height measured next includes content just added or
    // removed.
    layout()->activate();
    // Wrapped labels make the height depend on the width. A layout without such items reports -1,
    // and its size hint is used instead.
    const int height = layout()->totalHeightForWidth(pageWidth) > 0 ? layout()->totalHeightForWidth(pageWidth)
                                                                    : layout()->totalSizeHint().height();
    // The top edge stays where it is: only the bottom moves, with a spring while the window shows.
    if (isVisible() && height_->value() > 0) {
        height_->animate(height, Motion::welcomeSpring());
        driver_->requestFrame();
        return;
    }
    // Hidden or not yet measured: no frame is requested here, so the size is set directly.
    height_->jump(height);
    resizeKeepingTop(height);
}

void WelcomeWindow::present()
{
    defaults_.set(WelcomeText::shownKey, true);
    // When one of our windows is already active, the application remembered earlier is kept, so
    // closing still returns to it.
    if (!activation_.isActive()) {
        if (const auto front = activation_.frontmost()) previous_ = front;
    }
    refresh();
    activation_.activate(this);
    QPointer<WelcomeWindow> self(this);
    // Waits for the event loop, so that the focus is set after the activation call has returned.
    QTimer::singleShot(0, this, [self] {
        if (self) self->setFocus(Qt::OtherFocusReason);
    });
}

void WelcomeWindow::setClaudeFound(bool found)
{
    // A repeated report neither rebuilds the status nor moves the window.
    if (found == claudeFound_) return;
    claudeFound_ = found;
    buildStatus();
    // After the new content has been laid out.
    QPointer<WelcomeWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->fit();
    });
}

void WelcomeWindow::openScreenChanged(std::optional<quint32> display)
{
    // No display means the shelf closed, which does not count. Later openings stop at markTried(),
    // so the symbol turns once.
    if (!display || !steps_->markTried()) return;
    // The value rests at 1; without the jump back there would be no way left to travel.
    trySwap_->jump(0);
    trySwap_->animate(1, Motion::welcomeSpring());
    driver_->requestFrame();
}

void WelcomeWindow::answer(bool share)
{
    // A second click, or an answer that cannot be stored, leaves the buttons as they are.
    if (!steps_->storeAnswer(share)) return;
    answerSwap_->jump(0);
    steps_->showAnswer(share);
    answerSwap_->animate(1, Motion::welcomeSpring());
    driver_->requestFrame();
}

void WelcomeWindow::applyColours()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SettingsColors::windowBackground());
    pal.setColor(QPalette::WindowText, SettingsColors::primaryText());
    setPalette(pal);
    // Dimmed labels carry a colour of their own, so the window's palette does not reach them. On
    // the constructor's call there are no children yet and both loops do nothing.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property("dim").toBool()) dim(label);
    for (QWidget* widget : findChildren<QWidget*>())
        widget->update();
}

bool WelcomeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of other objects too, hence the test of
    // the receiver. Nothing is swallowed.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) applyColours();
    return QWidget::eventFilter(watched, event);
}

void WelcomeWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Null until the constructor has made the button. In a window 400 wide, a button 20 wide lands
    // at x = 370.
    if (closeButton_) {
        closeButton_->move(width() - closeButton_->width() - 10, 10);
        closeButton_->raise();
    }
}

void WelcomeWindow::mousePressEvent(QMouseEvent* event)
{
    // The page's background moves the window, as a title bar would.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) return;
    QWidget::mousePressEvent(event);
}

void WelcomeWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Done is the default button: Return and Enter close the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button's clicked signal, so keys and mouse close the window the same
        // way.
        done_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeWindow::closeEvent(QCloseEvent* event)
{
    if (onClose) onClose();
    // Emptied before the focus is handed back, so a further close without a new present() does not
    // hand it over again.
    const auto previous = std::exchange(previous_, std::nullopt);
    if (previous) activation_.returnTo(*previous);
    event->accept();
}

}  // namespace vireko
