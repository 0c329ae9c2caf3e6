// The test-only window state of the running program.
#include "app/shell/WindowTestState.h"

#include "app/compare/ComparePanel.h"
#include "app/items/DragLift.h"
#include "app/items/ItemAnchors.h"
#include "app/panel/PanelController.h"
#include "app/platform/ScreenSpace.h"
#include "app/preview/PreviewPanel.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "app/shelf/ShelfModelHost.h"
#include "app/shell/AppDelegate.h"
#include "core/shelf/ShelfModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QWidget>

namespace vireko {

namespace {

QJsonArray array(const QRect& r)
{
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

// A window of ours: whether it shows, its frame in Qt's logical coordinates and the screen Qt puts it on.
QJsonObject window(const QWidget* widget)
{
    if (!widget) return {{QStringLiteral("visible"), false}};
    const QScreen* screen = widget->screen();
    return {{QStringLiteral("visible"), widget->isVisible()},
            {QStringLiteral("frame"), array(widget->geometry())},
            {QStringLiteral("screen"), screen ? screen->name() : QString()}};
}

}  // namespace

QJsonObject windowTestState(AppDelegate& delegate)
{
    QJsonObject state;
    QJsonArray screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(QJsonObject{{QStringLiteral("name"), screen->name()},
                                   {QStringLiteral("geometry"), array(screen->geometry())},
                                   {QStringLiteral("available"), array(screen->availableGeometry())},
                                   {QStringLiteral("ratio"), screen->devicePixelRatio()}});
    state.insert(QStringLiteral("screens"), screens);
    // The settings window while it shows: its outer frame (decorations included) and its content.
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->inherits("vireko::SettingsWindow")) continue;
        state.insert(QStringLiteral("settingsFrame"), array(top->frameGeometry()));
        state.insert(QStringLiteral("settingsContent"), array(top->geometry()));
    }
    if (auto* panels = dynamic_cast<PanelController*>(&delegate.panels())) {
        const QJsonObject shown = panels->testState();
        for (auto it = shown.begin(); it != shown.end(); ++it) state.insert(it.key(), it.value());
    }
    auto* host = dynamic_cast<ShelfModelHost*>(&delegate.model());
    if (!host) return state;
    ShelfModel& model = host->adapter().model();
    state.insert(QStringLiteral("preview"), window(&host->adapter().previewHost().panel()));
    state.insert(QStringLiteral("compare"), window(host->compare().panel()));
    const std::optional<QString>& lifted = DragLift::shared().liftedID();
    // The lifted id is set for exactly the span of a drag-out.
    state.insert(QStringLiteral("draggingOut"), lifted.has_value());
    state.insert(QStringLiteral("liftedID"), lifted ? *lifted : QString());
    // Each tile on the open drawer that is at least partly shown, and its frame in Qt's logical coordinates,
    // where a pointer can take it.
    QJsonObject tiles;
    QStringList shown;
    if (const std::optional<std::uint32_t> open = model.openScreen()) {
        shown = ItemAnchors::shared().shownIDs(*open);
        for (const QString& id : shown)
            if (const std::optional<Rect> frame = ItemAnchors::shared().frame(id, *open))
                tiles.insert(id, array(ScreenSpace::toQt(*frame).toAlignedRect()));
    }
    state.insert(QStringLiteral("drawerTiles"), QJsonArray::fromStringList(shown));
    state.insert(QStringLiteral("tileFrames"), tiles);
    return state;
}

}  // namespace vireko
