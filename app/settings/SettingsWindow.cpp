// The settings window.
#include "app/settings/SettingsWindow.h"

#include "app/canvas/DesktopSettings.h"
#include "app/platform/AppActivation.h"
#include "app/settings/AboutPane.h"
#include "app/settings/DisplaysPane.h"
#include "app/settings/FilesPane.h"
#include "app/settings/FoldersPane.h"
#include "app/settings/GeneralPane.h"
#include "app/settings/SettingsAdapter.h"
#include "app/settings/SettingsStyle.h"
#include "app/settings/ShelfPane.h"
#include "app/settings/ShelfPreview.h"
#include "app/update/AppIcon.h"
#include "core/model/Feedback.h"
#include "core/settings/WindowFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vireko {

namespace {

// The rounded panel behind the sidebar's header and rows.
class SidebarPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so the half-unit inset keeps the whole border
        // inside the widget; without it the outer half of the line would be clipped at the edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(SettingsColors::sidebarBorder(), 1));
        p.setBrush(SettingsColors::sidebarFill());
        p.drawRoundedRect(r, SidebarMetrics::cornerRadius, SidebarMetrics::cornerRadius);
    }
};

// The pane is carried over by its number alone, so both enums must give each pane the same value;
// reordering one without the other would open the wrong pane.
SettingsPane toPane(SettingsWindowService::Pane pane)
{
    return SettingsPane(int(pane));
}

}  // namespace

SidebarRow::SidebarRow(SettingsPane pane, QWidget* parent) : QAbstractButton(parent), pane_(pane)
{
    setText(title(pane));
    setAccessibleName(title(pane));
    // The checked state marks the selected pane. SettingsWindow::buildPane() sets it on each row,
    // since the rows are in no exclusive group.
    setCheckable(true);
    // A click on a row leaves the keyboard focus where it was, so a number field being edited gets
    // no focus-out from it. That is why buildPane() commits typed numbers itself.
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    setFixedHeight(int(SidebarMetrics::rowHeight));
}

QSize SidebarRow::sizeHint() const
{
    return {int(SidebarMetrics::width), int(SidebarMetrics::rowHeight)};
}

QString SidebarRow::symbol(SettingsPane pane)
{
    switch (pane) {
        case SettingsPane::general:
            return QStringLiteral("gearshape");
        case SettingsPane::displays:
            return QStringLiteral("display");
        case SettingsPane::shelf:
            return QStringLiteral("shelf");
        case SettingsPane::files:
            return QStringLiteral("doc");
        case SettingsPane::folders:
            return QStringLiteral("folder");
        case SettingsPane::about:
            return QStringLiteral("info");
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a pane added without a symbol.
    return {};
}

// The plain colour of a pane's tile; paintEvent() softens it and turns it into a gradient before
// drawing.
QColor SidebarRow::tint(SettingsPane pane)
{
    switch (pane) {
        case SettingsPane::general:
            return QColor(142, 142, 147);
        case SettingsPane::displays:
            return QColor(0, 122, 255);
        case SettingsPane::shelf:
            return QColor(255, 149, 0);
        case SettingsPane::files:
            return QColor(88, 86, 214);
        case SettingsPane::folders:
            return QColor(48, 176, 199);
        case SettingsPane::about:
            return QColor(142, 142, 147);
    }
    return {};
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    using namespace SidebarMetrics;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF highlight(rowPadding, (height() - rowContentHeight) / 2.0, width() - 2 * rowPadding,
                           rowContentHeight);
    // The pressed state counts too, so the highlight appears as the mouse goes down, while the
    // pane changes only on the click at release.
    if (isChecked() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsColors::selectedRow());
        p.drawRoundedRect(highlight, rowPadding, rowPadding);
    }
    // The tile: the tint as a soft top-to-bottom gradient, less saturated and a little darker.
    QColor base = tint(pane_);
    float h = 0, s = 0, v = 0;
    base.getHsvF(&h, &s, &v);
    // Orange (255, 149, 0) has saturation 1 and value 1, which become 0.75 and 0.94. The clamp
    // matters for very dark tints, whose value would drop below zero.
    const QColor tile = QColor::fromHsvF(h, s * 0.75f, std::clamp(v - 0.06f, 0.0f, 1.0f));
    const QRectF tileRect(contentLeading, (height() - tileSize) / 2.0, tileSize, tileSize);
    QLinearGradient gradient(tileRect.topLeft(), tileRect.bottomLeft());
    gradient.setColorAt(0, tile.lighter(115));
    gradient.setColorAt(1, tile.darker(108));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(tileRect, tileCornerRadius, tileCornerRadius);
    const qreal dpr = devicePixelRatioF();
    const QPixmap glyph = SettingsIcons::tinted(symbol(pane_), 14, Qt::white, dpr);
    // The glyph is asked for at 14 units, so stepping back 7 from the tile's centre on both axes
    // centres it.
    p.drawPixmap(QPointF(tileRect.center().x() - 7, tileRect.center().y() - 7), glyph);
    p.setPen(SettingsColors::primaryText());
    p.setFont(font());
    // The title gets what is left between the tile and the row's trailing padding, over the full
    // height so that it centres on the same line as the tile.
    p.drawText(QRectF(tileRect.right() + rowSpacing, 0, width() - tileRect.right() - rowSpacing - rowPadding,
                      height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

SettingsWindow::SettingsWindow(SettingsAdapter& settings, UpdateService& updates, AppActivation& activation,
                               InfoDictionary info)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings),
      updates_(updates),
      activation_(activation),
      info_(std::move(info)),
      navigation_(settings.settings().defaults()),
      header_(new QLabel),
      paneArea_(new QWidget)
{
    setWindowTitle(QStringLiteral("Settings"));
    setWindowIcon(AppIcon::image());
    // The same window is shown again after a close, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The width is fixed; the window may only grow taller than its first height.
    setMinimumSize(contentWidth, contentHeight);
    setMaximumWidth(contentWidth);
    resize(contentWidth, contentHeight);

    auto* root = new QHBoxLayout(this);
    // There is no margin on the trailing side, so the pane area reaches the window's edge.
    root->setContentsMargins(int(SidebarMetrics::inset), int(SidebarMetrics::inset), 0,
                             int(SidebarMetrics::inset));
    root->setSpacing(0);

    auto* sidebar = new SidebarPanel;
    sidebar->setFixedWidth(int(SidebarMetrics::width));
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);

    // Header: the icon, the name and the version.
    auto* head = new QWidget;
    auto* headLayout = new QHBoxLayout(head);
    // The icon starts iconInset before the tiles of the rows below, and the spacing shrinks by the
    // same amount, so artwork with a margin of that width lines up with the tiles and the name
    // with their titles.
    headLayout->setContentsMargins(
        int(std::round(SidebarMetrics::contentLeading - SidebarMetrics::iconInset)), 22, 0, 24);
    headLayout->setSpacing(int(std::round(SidebarMetrics::rowSpacing - SidebarMetrics::iconInset)));
    auto* icon = new QLabel;
    // The pixmap is made at a ratio of 2 and scaled into a label of iconSize, so its layout size
    // does not depend on the screen.
    icon->setPixmap(AppIcon::pixmap(int(SidebarMetrics::iconSize), 2.0));
    icon->setFixedSize(int(SidebarMetrics::iconSize), int(SidebarMetrics::iconSize));
    icon->setScaledContents(true);
    headLayout->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* product = new QLabel(QStringLiteral("Vireko"));
    QFont productFont = product->font();
    productFont.setPixelSize(15);
    product->setFont(productFont);
    auto* version = new QLabel(QStringLiteral("Version ") + Feedback::appVersion(info_));
    QFont versionFont = version->font();
    versionFont.setPixelSize(11);
    version->setFont(versionFont);
    QPalette secondary = version->palette();
    secondary.setColor(QPalette::WindowText, SettingsColors::secondaryText());
    version->setPalette(secondary);
    names->addWidget(product);
    names->addWidget(version);
    headLayout->addLayout(names);
    headLayout->addStretch(1);
    column->addWidget(head);

    auto addRow = [this, column](SettingsPane pane) {
        auto* row = new SidebarRow(pane);
        // A click only tells the navigation; the header, the checks and the pane follow through
        // onPaneChange, the same path that show() takes.
        connect(row, &QAbstractButton::clicked, this, [this, pane] { navigation_.setPane(pane); });
        rows_ << row;
        column->addWidget(row);
    };
    for (SettingsPane pane : mainSettingsPanes)
        addRow(pane);
    // The stretch takes the spare height, which keeps the about row at the bottom when the window
    // grows.
    column->addStretch(1);
    addRow(SettingsPane::about);
    root->addWidget(sidebar);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    QFont headerFont = header_->font();
    headerFont.setPixelSize(15);
    headerFont.setBold(true);
    header_->setFont(headerFont);
    header_->setFixedHeight(52);
    header_->setContentsMargins(20, 0, 0, 0);
    header_->setAccessibleDescription(QStringLiteral("header"));
    content->addWidget(header_);
    auto* areaLayout = new QVBoxLayout(paneArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    content->addWidget(paneArea_, 1);
    root->addLayout(content, 1);

    // Set after the rows, the header and the pane area's layout exist, because buildPane() uses
    // all three. The first pane is built by the direct call below.
    navigation_.onPaneChange = [this] {
        buildPane();
        clearFocusSoon();
    };
    buildPane();
    restoreFrame();
}

SettingsWindow::~SettingsWindow()
{
    // The callback captures this window, so it is dropped before the members and child widgets are
    // torn down.
    navigation_.onPaneChange = nullptr;
}

void SettingsWindow::buildPane()
{
    const SettingsPane pane = navigation_.pane();
    header_->setText(title(pane));
    // The checks are set before the early return below, so a call for the pane already shown still
    // puts right a row that its own click has toggled off.
    for (SidebarRow* row : rows_)
        row->setChecked(row->pane() == pane);
    // Another pane is built afresh, so its view state (typing, a selection, a recording) starts anew; the
    // pane already shown stays as it is.
    if (pane_ && shownPane_ == pane) return;
    // shownPane_ starts as general before any pane exists, so the check above needs pane_ as well;
    // without it a first build on general would leave the area empty.
    shownPane_ = pane;
    // A number typed into the pane that goes counts as entered: leaving the pane is leaving its field.
    if (pane_)
        for (WholeNumberField* field : pane_->findChildren<WholeNumberField*>())
            field->commitTyping();
    // The fields die with the pane, so this must follow the commits. On the first build the
    // pointer is null and nothing happens.
    delete pane_;
    // Each pane needs a case that assigns pane_, because the line after the switch uses it and the
    // old pane is already gone.
    switch (pane) {
        case SettingsPane::general:
            pane_ = new GeneralPane(settings_);
            break;
        case SettingsPane::displays:
            pane_ = new DisplaysPane(settings_);
            break;
        case SettingsPane::shelf:
            pane_ = new ShelfPane(settings_);
            break;
        case SettingsPane::files:
            pane_ = new FilesPane(settings_);
            break;
        case SettingsPane::folders:
            pane_ = new FoldersPane(settings_);
            break;
        case SettingsPane::about:
            pane_ = new AboutPane(settings_, updates_, info_);
            break;
    }
    // The layout makes the pane a child of paneArea_, which then owns it.
    paneArea_->layout()->addWidget(pane_);
}

void SettingsWindow::clearFocusSoon()
{
    QPointer<SettingsWindow> self(this);
    // The zero timer waits for the event loop, so focus that Qt hands out while the window
    // activates or a new pane appears is cleared too.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (QWidget* focused = self->focusWidget()) focused->clearFocus();
    });
}

void SettingsWindow::show(std::optional<Pane> pane)
{
    if (pane) navigation_.setPane(toPane(*pane));
    // Remember where the user came from, unless we already are in front.
    if (!activation_.isActive()) previous_ = activation_.frontmost();
    // Activation comes after frontmost() is read; the other way round, this window could be
    // recorded as the place to return to.
    activation_.activate(this);
    clearFocusSoon();
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    navigation_.setVisible(false);
    // Typed numbers are stored before onClose runs, so whatever it does already sees them.
    for (WholeNumberField* field : findChildren<WholeNumberField*>())
        field->commitTyping();
    // The close event arrives while the window is still visible, which saveFrame() requires.
    saveFrame();
    if (onClose) onClose();
    std::optional<AppActivation::Window> back = previous_;
    // The remembered window is taken out first, so it is used for one close only; a later close
    // without a new one leaves the focus alone.
    previous_.reset();
    event->accept();
    if (back) activation_.returnTo(*back);
}

DesktopSettings* SettingsWindow::desktopSettings()
{
    // desktop_ is a guarded pointer: it turns null when a handed-in watcher is destroyed, and the
    // next call then starts one of the window's own.
    if (!desktop_) {
        ownDesktop_ = std::make_unique<DesktopSettings>();
        ownDesktop_->start();
        desktop_ = ownDesktop_.get();
    }
    return desktop_;
}

void SettingsWindow::useDesktopSettings(DesktopSettings* desktop)
{
    desktop_ = desktop;
    for (ShelfPreview* preview : findChildren<ShelfPreview*>())
        preview->setDesktop(desktopSettings());
    // The window's own watcher goes only after the previews have moved to the new one. Given null
    // while a preview exists, the loop has made desktop_ the window's own, and it stays.
    if (desktop_ != ownDesktop_.get()) ownDesktop_.reset();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    navigation_.setVisible(true);
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    navigation_.setVisible(false);
    QWidget::hideEvent(event);
}

void SettingsWindow::changeEvent(QEvent* event)
{
    // A minimised window still reports isVisible(), so both are tested for the navigation to count
    // it as hidden.
    if (event->type() == QEvent::WindowStateChange) navigation_.setVisible(isVisible() && !isMinimized());
    QWidget::changeEvent(event);
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), SettingsColors::windowBackground());
}

void SettingsWindow::restoreFrame()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) areas << screen->availableGeometry();
    // The default place, kept at each early return below. On a primary area of 1920 by 1040 at the
    // origin, the centre (959, 519) less (405, 330) gives (554, 189).
    if (!areas.isEmpty()) move(areas.first().center() - QPoint(contentWidth / 2, contentHeight / 2));
    auto stored = settings_.settings().defaults().value(frameKey);
    if (!stored) return;
    auto text = stored->text();
    if (!text) return;
    const auto saved = WindowFrame::parse(*text);
    if (!saved) return;
    // A stored frame lower than the minimum grows to it; the width is always the window's own. The frame is
    // placed by its outer corner, as it was saved, on a screen that is there now.
    const QSize size(contentWidth, std::max(saved->content.height(), contentHeight));
    // A saved height of 500 has become 660 here, while 900 stays. resize() sets the content size
    // and move() the outer corner, matching the pair that saveFrame() writes.
    resize(size);
    move(WindowFrame::fitted(saved->topLeft, size, areas));
}

void SettingsWindow::saveFrame()
{
    // Only a window on screen has a frame of its own: a hidden one kept its place when it closed.
    if (!isVisible()) return;
    // The corner includes the window's frame but the size does not; storing the inner corner
    // instead would shift the window by its title bar on each launch.
    settings_.settings().defaults().set(frameKey,
                                        DefaultsValue(WindowFrame::text({frameGeometry().topLeft(), size()})));
}

}  // namespace vireko
