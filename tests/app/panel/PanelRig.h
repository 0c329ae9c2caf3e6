// The panel controller and the hover detector over a real shelf model in a temporary home, with the pointer
// and the clock in the test's hands; `start` gives each test function settings of its own.
#pragma once

#include "app/items/QtItemPorts.h"
#include "app/panel/HoverDetector.h"
#include "app/panel/PanelController.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/model/UserDefaults.h"
#include "core/settings/AppSettings.h"
#include "core/shelf/ShelfModel.h"
#include "tests/support/MemorySettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

namespace vireko::test {

class PanelRig {
protected:
    PanelRig()
    {
        const QString root = home_.path();
        QDir().mkpath(root + QStringLiteral("/claude/projects"));
        QDir().mkpath(root + QStringLiteral("/scratch"));
        env_ = {{"HOME", root},
                {"VIREKO_SUPPORT_DIR", root + QStringLiteral("/support")},
                {"VIREKO_CLAUDE_HOME", root + QStringLiteral("/claude")},
                {"VIREKO_SCRATCH_ROOT", root + QStringLiteral("/scratch")}};
    }

    // `screens`: the screens the panels follow; without it, the application's own.
    void start(std::function<std::vector<PanelController::Screen>()> screens = {})
    {
        defaults_ = std::make_unique<UserDefaults>(
            home_.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction())));
        settings_ = std::make_unique<AppSettings>(*defaults_, env_);
        adapter_ = std::make_unique<ShelfModelAdapter>(modelSettings_, env_, 1.0, qtItemPorts());
        panels_ = std::make_unique<PanelController>(*adapter_, *settings_, nullptr);
        if (screens) panels_->screens = std::move(screens);
        panels_->pointer = [this] { return PanelController::PointerState{pointer_, false}; };
        hover_ = std::make_unique<HoverDetector>(*panels_, *settings_, nullptr);
        hover_->clock = [this] { return now_; };
        panels_->syncPanels();
        hover_->start();
    }
    void stop()
    {
        hover_.reset();
        panels_.reset();
        adapter_.reset();
        settings_.reset();
        defaults_.reset();
    }

    ShelfModel& model() { return adapter_->model(); }

    QTemporaryDir home_;
    Env::Environment env_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<AppSettings> settings_;
    MemorySettings modelSettings_;
    std::unique_ptr<ShelfModelAdapter> adapter_;
    std::unique_ptr<PanelController> panels_;
    std::unique_ptr<HoverDetector> hover_;
    Point pointer_;
    double now_ = 100;
};

}  // namespace vireko::test
