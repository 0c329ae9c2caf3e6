// What the application delegate asks of the shelf model, and the callbacks it hands the model.
#pragma once

#include "app/services/ShellCommands.h"
#include "core/display/Geometry.h"
#include "core/model/Preferences.h"
#include "core/model/ShelfItem.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vireko {

class ShelfModelAdapter;

// The callbacks the delegate hands the shelf model; each reaches the other subsystems.
struct ShelfCallbacks {
    std::function<void(const std::vector<ShelfItem>&)> onArrived;
    std::function<void(const ShelfItem&)> onViewed;
    std::function<void(const QString&)> onNotice;
    std::function<void()> onPreviewOpened;
    std::function<void()> onInteractionEnded;
    std::function<void()> onPreviewChange;
    std::function<void()> onPreviewSettled;
    std::function<void()> onCompareChange;
    std::function<std::optional<Rect>(quint32 display)> openDrawerFrame;
    std::function<void(quint32 display)> onPeekTapped;
    std::function<void()> onPeekChanged;
};

// The shelf model: owns the capture engine and everything the shelf shows.
class ShelfModelService {
public:
    virtual ~ShelfModelService() = default;
    virtual void setCommands(ShellCommands commands) = 0;
    virtual ShellCommands commands() const = 0;
    virtual void setCallbacks(ShelfCallbacks callbacks) = 0;
    virtual void applyPreferences(const Preferences& now, const Preferences& old) = 0;
    virtual void startEngine() = 0;
    // Commits a held hide or delete and stops the engine, which writes the store. Synchronous.
    virtual void shutdown() = 0;
    // Whether a shelf shows on some display.
    virtual bool hasOpenScreen() const = 0;
    virtual int newCount() const = 0;
    // Hides items as the shelf's hide command does (held for the undo window where the model holds one).
    virtual void hide(const QStringList& ids) = 0;
    // What a test may ask through the instance socket: a JSON object of the model's state.
    virtual QJsonObject testState() const = 0;
    // The shelf model the panels show; a model without views (in tests) has none.
    virtual ShelfModelAdapter* shelfAdapter() = 0;
};

}  // namespace vireko
