// The About pane.
#include "app/settings/AboutPane.h"

#include "app/platform/DesktopWorkspace.h"
#include "app/platform/FeedbackMail.h"
#include "app/services/UpdateService.h"
#include "app/settings/SettingsStyle.h"
#include "app/telemetry/TelemetryConfig.h"
#include "app/telemetry/TelemetryText.h"
#include "app/update/AppIcon.h"
#include "core/model/Feedback.h"
#include "core/settings/PaneRules.h"
#include "core/update/UpdateConfig.h"

#include <QFontDatabase>
#include <QPainter>
#include <QVBoxLayout>

namespace vireko {

// The title is kept as the button's own text, which paintEvent() reads back through text(); only
// the symbol needs a field.
LinkRow::LinkRow(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("link"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
}

// The width is just a starting point, since the row expands sideways; the height is binding,
// because the vertical policy is Fixed.
QSize LinkRow::sizeHint() const
{
    return {200, 38};
}

// Draws the whole row itself, as QAbstractButton paints nothing of its own. The hover fill depends
// on underMouse(), so the enter and leave handlers must ask for a repaint or the highlight would
// come late or stay behind.
void LinkRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) p.fillRect(rect(), SettingsColors::selectedRow());
    const qreal dpr = devicePixelRatioF();
    const QColor secondary = SettingsColors::secondaryText();
    p.drawPixmap(QPointF(12 + 1, (height() - 16) / 2.0), SettingsIcons::tinted(symbol_, 16, secondary, dpr));
    p.setPen(SettingsColors::primaryText());
    // The text starts at 40, past the symbol, and gives up 80 of the width so that it ends 40
    // short of the right edge. In a row 200 wide it runs from 40 to 160, and the arrow takes 177
    // to 188.
    p.drawText(QRectF(12 + 18 + 10, 0, width() - 80, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    p.drawPixmap(QPointF(width() - 12 - 11, (height() - 11) / 2.0),
                 SettingsIcons::tinted(QStringLiteral("arrow-up-right"), 11, secondary, dpr));
}

AboutPane::AboutPane(SettingsAdapter& settings, UpdateService& updates, InfoDictionary info, QWidget* parent)
    : PaneView(settings, parent), updates_(updates), info_(std::move(info))
{
    // The link rows look these two closures up at the moment of a click, so replacing them after
    // construction takes effect.
    openURL = [](const QUrl& url) { DesktopWorkspace().open(url); };
    sendFeedback = [] { FeedbackMail::send(Feedback::defaultSubject, {}); };
    // Worked out once from the build's information, so it holds for the pane's whole life.
    updatesUnavailable_ = !UpdateConfig::from(info_.string(InfoDictionary::appcastKey),
                                              info_.string(InfoDictionary::updatePublicKeyKey))
                               .isConfigured();

    FormSection* first = form_->section();
    auto* identity = new QWidget;
    auto* column = new QVBoxLayout(identity);
    column->setContentsMargins(0, 8, 0, 20);
    column->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcon::pixmap(112, 2.0));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* name = new QLabel(QStringLiteral("Vireko"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(22);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    version_ = secondaryLabel(Feedback::versionWithBuild(info_), 13);
    version_->setAlignment(Qt::AlignCenter);
    column->addWidget(version_);
    copyright_ = new QLabel(PaneRules::copyright(info_));
    QFont small = copyright_->font();
    small.setPixelSize(11);
    copyright_->setFont(small);
    QPalette palette = copyright_->palette();
    palette.setColor(QPalette::WindowText, SettingsColors::tertiaryText());
    copyright_->setPalette(palette);
    copyright_->setAlignment(Qt::AlignCenter);
    copyright_->setContentsMargins(0, 2, 0, 0);
    column->addWidget(copyright_);
    first->setHeaderWidget(identity);

    check_ = new QPushButton(QStringLiteral("Check for Updates…"));
    first->add(new SettingRow(QStringLiteral("Updates"), std::nullopt, check_));
    autoCheck_ =
        first->add(new SettingToggle(QStringLiteral("Automatically check for updates"), std::nullopt));
    // Without a feed the switch still shows what is stored, but cannot change it.
    autoCheck_->toggle()->setEnabled(!updatesUnavailable_);
    // The row exists only in a build with telemetry configured. Otherwise share_ stays null, and
    // whoever uses shareUsage() or share_ has to check for that.
    if (TelemetryConfig::from(info_).isConfigured()) {
        const QUrl privacy(info_.string(InfoDictionary::privacyKey).value_or(QString()));
        share_ = first->add(
            new SettingToggle(QStringLiteral("Share anonymous usage"), TelemetryText::detail(privacy)));
        connect(share_->toggle(), &QAbstractButton::toggled, this,
                [this](bool on) { edit([on](Preferences& p) { p.shareUsage = on; }); });
    }
    // The button stays enabled without a feed, unlike the switch above: a manual check still has
    // something to do then.
    connect(check_, &QPushButton::clicked, this, [this] { updates_.checkNow(); });
    connect(autoCheck_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.autoCheckUpdates = on; }); });

    FormSection* linkSection = form_->section(QStringLiteral("Links"));
    // Captures the constructor's locals by reference, so it may only be called in here; the action
    // itself is moved into the connection and lives on with it. Each row also goes into links_,
    // which decides below whether the section shows.
    auto addLink = [&](const QString& symbol, const QString& title, std::function<void()> action) {
        auto* row = linkSection->add(new LinkRow(symbol, title));
        connect(row, &QAbstractButton::clicked, this, std::move(action));
        links_ << row;
    };
    // The address is copied into the closure, because the optional it comes from ends with this
    // statement while the click comes much later.
    if (auto url = linkURL(InfoLink::website, info_))
        addLink(QStringLiteral("globe"), QStringLiteral("Website"), [this, url = *url] { openURL(url); });
    if (auto url = linkURL(InfoLink::changelog, info_))
        addLink(QStringLiteral("sparkles"), QStringLiteral("Changelog"),
                [this, url = *url] { openURL(url); });
    if (Feedback::address(info_))
        addLink(QStringLiteral("envelope"), QStringLiteral("Send Feedback…"), [this] { sendFeedback(); });
    // Without a link there is no section at all, so no heading stands over nothing.
    linkSection->setVisible(!links_.isEmpty());
    // Kept after the last control is made, because refresh() uses autoCheck_ without a null check
    // and takes a null share_ to mean that the row was left out.
    watch();
}

// Carries the stored preferences back to the switches, the opposite way to the toggled handlers in
// the constructor.
void AboutPane::refresh()
{
    const Preferences& p = settings_.prefs();
    autoCheck_->setOn(p.autoCheckUpdates);
    if (share_) share_->setOn(p.shareUsage);
}

}  // namespace vireko
