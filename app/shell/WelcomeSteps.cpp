// The welcome window's steps: their rows, the login switch's and the share buttons' effect on the settings,
// and the changes the window's animations move.
#include "app/shell/WelcomeSteps.h"

#include "app/shell/WelcomeControls.h"
#include "core/model/WelcomeText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vireko {

using namespace WelcomeStyle;

namespace {

// Builds the rows of the welcome steps and carries changes between them and the settings through
// the hooks. The login switch writes its change at once, whereas the share buttons only report
// through onAnswer; storing and showing the answer are separate calls. markTried() and
// showAnswer() set up the start of a transition, and the matching progress methods then move it to
// its end. The share widgets are created only when telemetry is configured.
QLabel* hint(QWidget* parent)
{
    auto* l = label(WelcomeText::settingsHint, 11, true, parent);
    l->setAlignment(Qt::AlignHCenter);
    l->setObjectName(QStringLiteral("settingsHint"));
    return l;
}

}  // namespace

WelcomeSteps::WelcomeSteps(WelcomeWindow::Hooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("steps"));
    // The height depends on the same flag that decides below whether the share section is built,
    // so the two must stay in step.
    setFixedHeight(WelcomeText::stepsHeight(hooks_.telemetryConfigured));
    auto* stepsLayout = new QVBoxLayout(this);
    stepsLayout->setContentsMargins(12, 8, 12, 0);
    stepsLayout->setSpacing(8);
    auto* first = new WelcomeSection(this);
    trySymbol_ = new WelcomeSymbol(QStringLiteral("circle.dashed"), 17, first);
    trySymbol_->setObjectName(QStringLiteral("trySymbol"));
    // The title stays empty until refresh() fills it in from the settings.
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
        // The preferences are read afresh and only one field is changed, so other settings altered
        // since the page was built are kept. An equal value is not written again.
        Preferences prefs = hooks_.prefs();
        if (prefs.launchAtLogin == on) return;
        prefs.launchAtLogin = on;
        hooks_.storePrefs(prefs);
    });
    stepsLayout->addWidget(first);
    if (!hooks_.telemetryConfigured) stepsLayout->addWidget(hint(this));

    if (hooks_.telemetryConfigured) {
        auto* second = new WelcomeSection(this);
        second->setObjectName(QStringLiteral("shareSection"));
        QString caption = WelcomeText::shareCaption;
        // Only a valid https address becomes a link; otherwise the caption stands alone. The
        // address is escaped because it goes into an HTML attribute, and both values are filled in
        // by one arg() call so that a sequence such as %20 in the address is not taken for a place
        // marker.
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
        // The fixed width keeps this column the same when the buttons give way to the answer, so
        // the text beside it does not wrap anew.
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
        connect(notNow, &QPushButton::clicked, this, [this] {
            // onAnswer is looked up at the click, so it may be set after construction; while it is
            // empty a click does nothing.
            if (onAnswer) onAnswer(false);
        });
        connect(share, &QPushButton::clicked, this, [this] {
            if (onAnswer) onAnswer(true);
        });
        answerLayout->addWidget(shareButtons_);
        shareResult_ = label(QString(), 12, true, answerBox);
        shareResult_->setObjectName(QStringLiteral("shareResult"));
        shareResult_->hide();
        answerLayout->addWidget(shareResult_);
        shareRow->addWidget(answerBox, 0, Qt::AlignVCenter);
        stepsLayout->addWidget(second);
        stepsLayout->addWidget(hint(this));
    }
    stepsLayout->addStretch(1);
}

void WelcomeSteps::refresh()
{
    if (!hooks_.prefs) return;
    const Preferences prefs = hooks_.prefs();
    tryTitle_->setText(WelcomeText::tryTitle(prefs.displayStyle, hooks_.anyNotch));
    // Without the blocker, setting the switch from the settings would emit toggled() and run the
    // handler that writes to them.
    const QSignalBlocker quiet(login_);
    login_->setChecked(prefs.launchAtLogin);
    login_->update();
}

bool WelcomeSteps::markTried()
{
    // Returns true only the first time, so a caller can start the animation once however often a
    // shelf opens.
    if (triedShelf_) return false;
    triedShelf_ = true;
    // replace() sets the progress to 0, so the tick stays invisible until setTryProgress() is
    // called with higher values.
    trySymbol_->replace(QStringLiteral("checkmark.circle.fill"));
    return true;
}

void WelcomeSteps::setTryProgress(double progress)
{
    trySymbol_->setProgress(progress);
}

void WelcomeSteps::setAnswerProgress(double shown, bool moving)
{
    if (buttonsGhost_) {
        // The cast relies on showAnswer() having given the picture an opacity effect.
        static_cast<QGraphicsOpacityEffect*>(buttonsGhost_->graphicsEffect())->setOpacity(1 - shown);
        if (!moving) buttonsGhost_->deleteLater();
    }
    if (shareResult_ && shareResult_->graphicsEffect()) {
        static_cast<QGraphicsOpacityEffect*>(shareResult_->graphicsEffect())->setOpacity(shown);
        if (!moving) shareResult_->setGraphicsEffect(nullptr);
    }
}

bool WelcomeSteps::storeAnswer(bool share)
{
    // False means nothing was written, either because an answer is already recorded or because a
    // settings hook is absent.
    if (shareAnswer_ || !hooks_.prefs || !hooks_.storePrefs) return false;
    Preferences prefs = hooks_.prefs();
    prefs.shareUsage = share;
    hooks_.storePrefs(prefs);
    shareAnswer_ = share;
    return true;
}

// Needs the share widgets, so it may be called only when telemetry is configured.
void WelcomeSteps::showAnswer(bool share)
{
    // The buttons leave as a picture of themselves fading out while the answer fades in where they were.
    if (shareButtons_->isVisible()) {
        // The picture is taken before the buttons are hidden. It is not part of the layout, so it
        // gets their geometry by hand, and it lets mouse events through.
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
    // Starting at 0 before show() keeps the answer from flashing up; setAnswerProgress() has to
    // bring it into view.
    fade->setOpacity(0);
    shareResult_->setGraphicsEffect(fade);
    shareResult_->show();
}

}  // namespace vireko
