// The welcome window's page, laid out top to bottom, and its life: shown, refitted, closed.
#include "app/shell/WelcomeWindow.h"

#include "app/settings/SettingsStyle.h"
#include "app/shell/TrayIcon.h"
#include "core/model/WelcomeText.h"
#include "core/motion/Motion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vireko {

namespace {

constexpr int pageWidth = 480;
const QColor green(52, 199, 89);
const QColor orange(255, 149, 0);

// The page follows the desktop's appearance, as the settings window does.
QColor formColour()
{
    return SettingsColors::dynamic(QColor(255, 255, 255), QColor(42, 42, 42));
}
QColor secondary()
{
    return SettingsColors::dynamic(QColor(0, 0, 0, 140), QColor(255, 255, 255, 140));
}

// A label in the secondary colour, coloured again when the appearance changes.
void dim(QLabel* label)
{
    label->setProperty("dim", true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, secondary());
    label->setPalette(p);
}

QFont pixelFont(int pixels, bool bold = false)
{
    QFont f = QApplication::font();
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

// The application's icon: the tray glyph, white on a dark rounded tile, 80 points square.
QPixmap appIcon(qreal ratio)
{
    QImage tile(qRound(80 * ratio), qRound(80 * ratio), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    tile.setDevicePixelRatio(ratio);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 46));
    p.drawRoundedRect(QRectF(4, 4, 72, 72), 17, 17);
    QImage glyph = TrayIcon::render(false, ratio * 44.0 / TrayIcon::size, Qt::white);
    glyph.setDevicePixelRatio(ratio);
    p.drawImage(QPointF(18, 18), glyph);
    p.end();
    return QPixmap::fromImage(tile);
}

// A grouped form: rounded white sections on the window's grey.
class FormSection : public QWidget {
public:
    explicit FormSection(QWidget* parent) : QWidget(parent)
    {
        auto* rows = new QVBoxLayout(this);
        rows->setContentsMargins(12, 10, 12, 10);
        rows->setSpacing(14);
        rows->setAlignment(Qt::AlignVCenter);
    }
    QVBoxLayout* rows() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(SettingsColors::groupBorder(), 1));
        p.setBrush(formColour());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

// The few symbols the page shows, drawn in code in a 22-point column.
class WelcomeSymbol : public QWidget {
public:
    WelcomeSymbol(const QString& name, int size, QWidget* parent) : QWidget(parent), size_(size)
    {
        setFixedSize(22, 22);
        setName(name);
    }
    void setName(const QString& name)
    {
        setProperty("symbol", name);
        update();
    }
    // Another symbol in place of this one; setProgress(0 … 1) moves from the old to the new.
    void replace(const QString& name)
    {
        previous_ = property("symbol").toString();
        setName(name);
        setProgress(0);
    }
    void setProgress(double progress)
    {
        setProperty("progress", progress);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double progress = property("progress").isValid() ? property("progress").toDouble() : 1.0;
        const double shown = std::clamp(progress, 0.0, 1.0);
        // The old symbol shrinks and fades as the new one grows in over it; the spring may overshoot.
        if (shown < 1 && !previous_.isEmpty()) {
            p.save();
            p.setOpacity(1 - shown);
            scaled(p, 1 - 0.4 * shown);
            paintSymbol(p, previous_);
            p.restore();
        }
        p.setOpacity(shown);
        scaled(p, 0.6 + 0.4 * progress);
        paintSymbol(p, property("symbol").toString());
    }

private:
    void scaled(QPainter& p, double factor) const
    {
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(factor, factor);
        p.translate(-width() / 2.0, -height() / 2.0);
    }

    void paintSymbol(QPainter& p, const QString& name)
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
            p.setBrush(ok ? green : orange);
            p.drawEllipse(box);
            if (ok) {
                check(Qt::white, 1, s * 0.12);
            } else {
                p.setBrush(Qt::white);
                p.drawRoundedRect(QRectF(c.x() - s * 0.055, box.top() + s * 0.2, s * 0.11, s * 0.38), 1, 1);
                p.drawEllipse(QPointF(c.x(), box.top() + s * 0.75), s * 0.07, s * 0.07);
            }
        } else if (name == QLatin1String("circle.dashed")) {
            QPen pen(secondary(), 1.5);
            pen.setDashPattern({2, 2});
            p.setPen(pen);
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
        } else if (name == QLatin1String("power")) {
            const QPen pen(secondary(), 1.6, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.drawArc(box.adjusted(1, 2, -1, 0), 120 * 16, 300 * 16);
            p.drawLine(QPointF(c.x(), box.top()), QPointF(c.x(), c.y() + 1));
        } else if (name == QLatin1String("chart.bar.xaxis")) {
            p.setPen(Qt::NoPen);
            p.setBrush(secondary());
            const qreal w = s * 0.18;
            const qreal heights[] = {0.45, 0.75, 0.3};
            for (int i = 0; i < 3; ++i)
                p.drawRoundedRect(QRectF(box.left() + s * 0.1 + i * s * 0.3,
                                         box.bottom() - s * 0.12 - heights[i] * s, w, heights[i] * s),
                                  1, 1);
            p.drawRect(QRectF(box.left(), box.bottom() - s * 0.08, s, 1.2));
        } else if (name == QLatin1String("checkmark")) {
            check(secondary(), 1.2, 1.6);
        } else if (name == QLatin1String("minus")) {
            p.setPen(QPen(secondary(), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(box.left() + s * 0.2, c.y()), QPointF(box.right() - s * 0.2, c.y()));
        }
    }

    int size_;
    QString previous_;
};

// The window's own close button: a cross in a circle that shows on hover.
class WelcomeClose : public QAbstractButton {
public:
    explicit WelcomeClose(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Close"));
        setToolTip(QStringLiteral("Close"));
    }

protected:
    void paintEvent(QPaintEvent*) override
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
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// A small switch, on or off.
class WelcomeSwitch : public QAbstractButton {
public:
    explicit WelcomeSwitch(QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFixedSize(26, 15);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? QColor(0, 122, 255)
                               : SettingsColors::dynamic(QColor(0, 0, 0, 40), QColor(255, 255, 255, 50)));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = track.height() - 2;
        const qreal x = isChecked() ? track.right() - 1 - d : track.left() + 1;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 1, d, d));
    }
};

namespace {

// A form row: the symbol, then the title over its detail, then what else the row holds.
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
    line->addLayout(text, 1);
    into->addLayout(line);
    return line;
}

QLabel* hint(QWidget* parent)
{
    auto* l = label(WelcomeText::settingsHint, 11, true, parent);
    l->setAlignment(Qt::AlignHCenter);
    l->setObjectName(QStringLiteral("settingsHint"));
    return l;
}

}  // namespace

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
    useTimeline(*ownTimeline_);
    setWindowTitle(WelcomeText::title);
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

    statusIndex_ = page_->count();
    buildStatus();

    if (hooks_.withoutX) {
        auto* note = label(WelcomeText::withoutX, 12, false, this);
        note->setObjectName(QStringLiteral("withoutX"));
        note->setAlignment(Qt::AlignHCenter);
        note->setFixedWidth(432);
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, orange.darker(130));
        note->setPalette(p);
        page_->addSpacing(8);
        page_->addWidget(note, 0, Qt::AlignHCenter);
    }

    // The steps.
    auto* steps = new QWidget(this);
    steps->setObjectName(QStringLiteral("steps"));
    steps->setFixedHeight(WelcomeText::stepsHeight(hooks_.telemetryConfigured));
    auto* stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(12, 8, 12, 0);
    stepsLayout->setSpacing(8);
    auto* first = new FormSection(steps);
    trySymbol_ = new WelcomeSymbol(QStringLiteral("circle.dashed"), 17, first);
    trySymbol_->setObjectName(QStringLiteral("trySymbol"));
    tryTitle_ = label(QString(), 13, false, first);
    tryTitle_->setObjectName(QStringLiteral("tryTitle"));
    row(first->rows(), trySymbol_, tryTitle_, label(WelcomeText::tryDetail, 11, true, first));
    auto* loginRow =
        row(first->rows(), new WelcomeSymbol(QStringLiteral("power"), 14, first),
            label(WelcomeText::login, 13, false, first), label(WelcomeText::loginDetail, 11, true, first));
    login_ = new WelcomeSwitch(first);
    login_->setObjectName(QStringLiteral("loginSwitch"));
    login_->setAccessibleName(WelcomeText::login);
    loginRow->addWidget(login_, 0, Qt::AlignVCenter);
    connect(login_, &QAbstractButton::toggled, this, [this](bool on) {
        if (!hooks_.prefs || !hooks_.storePrefs) return;
        Preferences prefs = hooks_.prefs();
        if (prefs.launchAtLogin == on) return;
        prefs.launchAtLogin = on;
        hooks_.storePrefs(prefs);
    });
    stepsLayout->addWidget(first);
    if (!hooks_.telemetryConfigured) stepsLayout->addWidget(hint(steps));

    if (hooks_.telemetryConfigured) {
        auto* second = new FormSection(steps);
        second->setObjectName(QStringLiteral("shareSection"));
        QString caption = WelcomeText::shareCaption;
        if (hooks_.privacyUrl.isValid() && hooks_.privacyUrl.scheme() == QLatin1String("https"))
            caption += QStringLiteral(" <a href=\"%1\">%2</a>")
                           .arg(hooks_.privacyUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                WelcomeText::details);
        auto* detail = label(caption, 11, true, second);
        detail->setTextFormat(Qt::RichText);
        detail->setOpenExternalLinks(true);
        auto* shareRow = row(second->rows(), new WelcomeSymbol(QStringLiteral("chart.bar.xaxis"), 14, second),
                             label(WelcomeText::share, 13, false, second), detail);
        shareRow->addSpacing(8);
        auto* answerBox = new QWidget(second);
        answerBox->setFixedWidth(124);
        auto* answerLayout = new QHBoxLayout(answerBox);
        answerLayout->setContentsMargins(0, 0, 0, 0);
        answerLayout->addStretch(1);
        shareButtons_ = new QWidget(answerBox);
        auto* buttons = new QHBoxLayout(shareButtons_);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(6);
        auto* notNow = new QPushButton(WelcomeText::notNow, shareButtons_);
        auto* share = new QPushButton(WelcomeText::shareButton, shareButtons_);
        for (auto* b : {notNow, share}) {
            b->setFont(pixelFont(11));
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::TabFocus);
            buttons->addWidget(b);
        }
        connect(notNow, &QPushButton::clicked, this, [this] { answer(false); });
        connect(share, &QPushButton::clicked, this, [this] { answer(true); });
        answerLayout->addWidget(shareButtons_);
        shareResult_ = label(QString(), 12, true, answerBox);
        shareResult_->setObjectName(QStringLiteral("shareResult"));
        shareResult_->hide();
        answerLayout->addWidget(shareResult_);
        shareRow->addWidget(answerBox, 0, Qt::AlignVCenter);
        stepsLayout->addWidget(second);
        stepsLayout->addWidget(hint(steps));
    }
    stepsLayout->addStretch(1);
    page_->addWidget(steps);

    // The close button, at the top right where the desktop puts it, over the page.
    closeButton_ = new WelcomeClose(this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { close(); });

    done_ = new QPushButton(WelcomeText::done, this);
    done_->setMinimumWidth(90);
    done_->setDefault(true);
    done_->setFocusPolicy(Qt::TabFocus);
    connect(done_, &QPushButton::clicked, this, [this] { close(); });
    page_->addSpacing(2);
    page_->addWidget(done_, 0, Qt::AlignHCenter);

    refresh();
    fit();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

WelcomeWindow::~WelcomeWindow() = default;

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
        text->setWordWrap(false);
        line->addWidget(text);
        line->addStretch(1);
        page_->insertSpacing(statusIndex_, 16);
        page_->insertWidget(statusIndex_ + 1, status_);
    } else {
        auto* form = new FormSection(this);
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
    status_->show();
}

void WelcomeWindow::refresh()
{
    if (!hooks_.prefs) return;
    const Preferences prefs = hooks_.prefs();
    tryTitle_->setText(WelcomeText::tryTitle(prefs.displayStyle, hooks_.anyNotch));
    const QSignalBlocker quiet(login_);
    login_->setChecked(prefs.launchAtLogin);
    login_->update();
}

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
    if (&timeline != ownTimeline_.get()) ownTimeline_.reset();
}

void WelcomeWindow::frame()
{
    if (trySymbol_) trySymbol_->setProgress(trySwap_->value());
    const double answered = std::clamp(answerSwap_->value(), 0.0, 1.0);
    if (buttonsGhost_) {
        static_cast<QGraphicsOpacityEffect*>(buttonsGhost_->graphicsEffect())->setOpacity(1 - answered);
        if (!answerSwap_->isMoving()) buttonsGhost_->deleteLater();
    }
    if (shareResult_ && shareResult_->graphicsEffect()) {
        static_cast<QGraphicsOpacityEffect*>(shareResult_->graphicsEffect())->setOpacity(answered);
        if (!answerSwap_->isMoving()) shareResult_->setGraphicsEffect(nullptr);
    }
    if (height_->isMoving() || int(std::lround(height_->value())) != height()) {
        const int h = int(std::lround(height_->value()));
        const QRect now = geometry();
        setFixedSize(pageWidth, h);
        setGeometry(QRect(now.topLeft(), QSize(pageWidth, h)));
    }
}

void WelcomeWindow::fit()
{
    layout()->activate();
    const int height = layout()->totalHeightForWidth(pageWidth) > 0 ? layout()->totalHeightForWidth(pageWidth)
                                                                    : layout()->totalSizeHint().height();
    // The top edge stays where it is: only the bottom moves, with a spring while the window shows.
    if (isVisible() && height_->value() > 0) {
        height_->animate(height, Motion::welcomeSpring());
        driver_->requestFrame();
        return;
    }
    height_->jump(height);
    const QRect now = geometry();
    setFixedSize(pageWidth, height);
    setGeometry(QRect(now.topLeft(), QSize(pageWidth, height)));
}

void WelcomeWindow::present()
{
    defaults_.set(WelcomeText::shownKey, true);
    if (!activation_.isActive()) {
        if (const auto front = activation_.frontmost()) previous_ = front;
    }
    refresh();
    activation_.activate(this);
    QPointer<WelcomeWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->setFocus(Qt::OtherFocusReason);
    });
}

void WelcomeWindow::setClaudeFound(bool found)
{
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
    if (!display || triedShelf_) return;
    triedShelf_ = true;
    trySymbol_->replace(QStringLiteral("checkmark.circle.fill"));
    trySwap_->jump(0);
    trySwap_->animate(1, Motion::welcomeSpring());
    driver_->requestFrame();
}

void WelcomeWindow::answer(bool share)
{
    if (shareAnswer_ || !hooks_.prefs || !hooks_.storePrefs) return;
    Preferences prefs = hooks_.prefs();
    prefs.shareUsage = share;
    hooks_.storePrefs(prefs);
    shareAnswer_ = share;
    answerSwap_->jump(0);
    // The buttons leave as a picture of themselves fading out while the answer fades in where they were.
    if (shareButtons_->isVisible()) {
        auto* ghost = new QLabel(shareButtons_->parentWidget());
        ghost->setPixmap(shareButtons_->grab());
        ghost->setGeometry(shareButtons_->geometry());
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost->setGraphicsEffect(new QGraphicsOpacityEffect(ghost));
        ghost->show();
        buttonsGhost_ = ghost;
    }
    shareButtons_->hide();
    shareResult_->setText(share ? QStringLiteral("✓ ") + WelcomeText::sharing
                                : QStringLiteral("− ") + WelcomeText::notSharing);
    auto* fade = new QGraphicsOpacityEffect(shareResult_);
    fade->setOpacity(0);
    shareResult_->setGraphicsEffect(fade);
    shareResult_->show();
    answerSwap_->animate(1, Motion::welcomeSpring());
    driver_->requestFrame();
}

void WelcomeWindow::applyColours()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SettingsColors::windowBackground());
    pal.setColor(QPalette::WindowText, SettingsColors::primaryText());
    setPalette(pal);
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property("dim").toBool()) dim(label);
    for (QWidget* widget : findChildren<QWidget*>())
        widget->update();
}

bool WelcomeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) applyColours();
    return QWidget::eventFilter(watched, event);
}

void WelcomeWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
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
        done_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeWindow::closeEvent(QCloseEvent* event)
{
    if (onClose) onClose();
    const auto previous = std::exchange(previous_, std::nullopt);
    if (previous) activation_.returnTo(*previous);
    event->accept();
}

}  // namespace vireko
