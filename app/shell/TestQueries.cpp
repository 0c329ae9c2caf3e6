// The test-only questions of the running program: its state as the road tests read it, and hiding an item.
#include "app/shell/TestQueries.h"

#include "app/panel/HoverDetector.h"
#include "app/panel/PanelController.h"
#include "app/platform/DesktopNotices.h"
#include "app/platform/SingleInstance.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StatusItem.h"
#include "app/shell/WelcomeController.h"
#include "app/shell/WindowTestState.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <typeinfo>

namespace vireko {

// Registers two handlers on the instance, one that describes the running program as a single JSON
// object and one that hides an item by its id. The state handler starts from the model's own test
// state and adds keys read through the delegate at the moment of the question, so nothing is
// cached between questions. Both handlers keep references, so the delegate and the counter must
// live as long as the instance can still call them.
void answerTestQueries(SingleInstance& instance, AppDelegate& delegate, const int& reopens)
{
    instance.handle("state", [&delegate, &reopens](const QByteArray&) {
        QJsonObject state = delegate.model().testState();
        state.insert(QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid()));
        // The class of each subsystem the program runs with, for the check that none is a stand-in.
        const auto type = [](const auto& part) { return QString::fromLatin1(typeid(part).name()); };
        state.insert(QStringLiteral("parts"),
                     QJsonObject{{QStringLiteral("model"), type(delegate.model())},
                                 {QStringLiteral("panels"), type(delegate.panels())},
                                 {QStringLiteral("activeDisplay"), type(delegate.activeDisplay())},
                                 {QStringLiteral("hover"), type(delegate.hover())},
                                 {QStringLiteral("spaces"), type(delegate.spaces())},
                                 {QStringLiteral("statusItem"), type(delegate.statusItem())}});
        // A part of another class simply leaves its key out, so a missing key means "not
        // available" rather than "empty".
        if (const auto* panels = dynamic_cast<const PanelController*>(&delegate.panels()))
            state.insert(QStringLiteral("controls"), panels->controlsTestState());
        if (const auto* item = dynamic_cast<const StatusItem*>(&delegate.statusItem()))
            if (const QMenu* menu = item->menu()) {
                // The array keeps the menu's order. While the icon is hidden menu() is null and
                // the key is absent.
                QJsonArray rows;
                for (const QAction* action : menu->actions())
                    if (!action->isSeparator()) rows.append(action->text());
                state.insert(QStringLiteral("trayMenu"), rows);
            }
        // The popup menu that is open, row by row, in global coordinates.
        if (const auto* menu = qobject_cast<const QMenu*>(QApplication::activePopupWidget())) {
            QJsonObject rows;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible()) continue;
                // actionGeometry() is relative to the menu, so it is moved by the menu's origin on
                // screen: a row at (4, 30) in a menu at (100, 200) is reported at (104, 230).
                const QRect r = menu->actionGeometry(action).translated(menu->mapToGlobal(QPoint(0, 0)));
                // Rows are keyed by their text, so of two rows with the same text only the later
                // one is kept.
                rows.insert(action->text(), QJsonArray{r.x(), r.y(), r.width(), r.height()});
            }
            state.insert(QStringLiteral("menu"), rows);
        }
        if (auto* welcome = dynamic_cast<WelcomeController*>(delegate.welcome()))
            state.insert(QStringLiteral("welcomeTriedShelf"), welcome->window().triedShelf());
        state.insert(QStringLiteral("reopens"), reopens);
        state.insert(QStringLiteral("notices"),
                     QJsonArray::fromStringList(DesktopNotices::standard().told()));
        state.insert(QStringLiteral("noticeWindow"),
                     QJsonArray::fromStringList(DesktopNotices::standard().windowTexts()));
        const QJsonObject windows = windowTestState(delegate);
        // Merged key by key into the top level: a key of the same name set above is replaced, and
        // one set below replaces it.
        for (auto it = windows.begin(); it != windows.end(); ++it)
            state.insert(it.key(), it.value());
        state.insert(QStringLiteral("platform"), QGuiApplication::platformName());
        const auto* hover = dynamic_cast<const HoverDetector*>(&delegate.hover());
        // The count is given only while the monitor is active, which tells "not listening" from
        // "no events yet".
        if (hover && hover->monitor() && hover->monitor()->active())
            state.insert(QStringLiteral("rawPointerEvents"), hover->monitor()->rawEvents());
        // An unset value becomes an empty string, so both hotkey keys are present in every answer.
        state.insert(QStringLiteral("hotkeyError"), delegate.settings().hotkeyError().value_or(QString()));
        state.insert(QStringLiteral("hotkeyTrigger"),
                     delegate.settings().hotkeyTrigger().value_or(QString()));
        return QJsonDocument(state).toJson(QJsonDocument::Compact);
    });
    instance.handle("hide", [&delegate](const QByteArray& id) {
        // The answer is "ok" whether or not an item has this id.
        delegate.model().hide({QString::fromUtf8(id)});
        return QByteArray("ok");
    });
}

}  // namespace vireko
