// Entry point of the vireko executable: one instance per store, no main window, the capture engine running.
#include "app/platform/AppActivation.h"
#include "app/platform/SingleInstance.h"
#include "app/platform/TermSignal.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/FolderPicker.h"
#include "app/shell/ShellServices.h"
#include "app/shell/WindowTestState.h"
#include "core/engine/EngineConfig.h"
#include "core/model/InfoDictionary.h"
#include "core/model/Log.h"
#include "core/model/UserDefaults.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace vireko;

int main(int argc, char** argv)
{
    // Before Qt or libvips start a thread, so that every thread inherits the mask and SIGTERM is only ever
    // read from the signalfd on the GUI thread.
    TermSignal::blockInThisThread();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vireko"));
    QApplication::setQuitOnLastWindowClosed(false);
    InfoDictionary::setMain(
        InfoDictionary::read(InfoDictionary::pathFor(QApplication::applicationDirPath())));

    const Env::Environment env = Env::process();
    const QString supportDir =
        EngineConfig::make(Preferences::load(UserDefaults::standard().dictionary()), env).paths.supportDir;
    SingleInstance instance(SingleInstance::standardPlaces(supportDir, env));
    if (instance.start() == SingleInstance::Role::secondary) {
        if (SingleInstance::request(SingleInstance::standardPlaces(supportDir, env), "reopen")) return 0;
        std::fprintf(stderr, "Vireko is already running on %s but does not answer.\n",
                     qPrintable(supportDir));
        return 1;
    }
    if (!qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() && qEnvironmentVariable("DISPLAY").isEmpty()) {
        const QString notice =
            QStringLiteral("Vireko needs X11: this Wayland session has no XWayland display.");
        Log::write(Log::Category::app, Log::Level::error, notice);
        std::fprintf(stderr, "%s\n", qPrintable(notice));
    }

    AppDelegate delegate(UserDefaults::standard(), ShellParts::standard(), env);
    delegate.chooseFolder = [](const QString& prompt) {
        return FolderPicker::choose(prompt, std::nullopt, std::nullopt, false);
    };
    delegate.activation = &AppActivation::standard();
    int reopens = 0;
    instance.handle("reopen", [&delegate, &reopens](const QByteArray&) {
        ++reopens;
        QMetaObject::invokeMethod(
            &delegate, [&delegate] { delegate.reopen(); }, Qt::QueuedConnection);
        return QByteArray("ok");
    });
    // Questions only tests may ask.
    if (qEnvironmentVariable("VIREKO_TEST_QUERIES") == QLatin1String("1")) {
        instance.handle("state", [&delegate, &reopens](const QByteArray&) {
            QJsonObject state = delegate.model().testState();
            state.insert(QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid()));
            state.insert(QStringLiteral("reopens"), reopens);
            const QJsonObject windows = windowTestState(delegate);
            for (auto it = windows.begin(); it != windows.end(); ++it) state.insert(it.key(), it.value());
            return QJsonDocument(state).toJson(QJsonDocument::Compact);
        });
        instance.handle("hide", [&delegate](const QByteArray& id) {
            delegate.model().hide({QString::fromUtf8(id)});
            return QByteArray("ok");
        });
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::willTerminate);
    delegate.didFinishLaunching();
    return QApplication::exec();
}
