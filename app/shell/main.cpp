// Entry point of the vireko executable: one instance per store, no main window, the capture engine running.
#include "app/canvas/PaintThreads.h"
#include "app/platform/AppActivation.h"
#include "app/platform/DesktopNotices.h"
#include "app/platform/SingleInstance.h"
#include "app/platform/TermSignal.h"
#include "app/settings/FolderPicker.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ShellParts.h"
#include "app/shell/TestQueries.h"
#include "core/engine/EngineConfig.h"
#include "core/model/CommandLine.h"
#include "core/model/DesktopSession.h"
#include "core/model/InfoDictionary.h"
#include "core/model/Log.h"
#include "core/model/UserDefaults.h"

#include <QApplication>
#include <cstdio>
#include <vector>

using namespace vireko;

namespace {

// The store the saved settings name, which decides the one instance that runs on it.
QString storeFolder(const Env::Environment& env)
{
    return EngineConfig::make(Preferences::load(UserDefaults::standard().dictionary()), env).paths.supportDir;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before Qt or libvips start a thread, so that every thread inherits the mask and SIGTERM is only ever
    // read from the signalfd on the GUI thread.
    TermSignal::blockInThisThread();

    // `vireko --toggle` and its siblings only talk to the running instance: no screen, no second store.
    if (const auto remote = CommandLine::remote(QStringList(argv, argv + argc))) {
        QCoreApplication client(argc, argv);
        const Env::Environment env = Env::process();
        const QString supportDir = storeFolder(env);
        const auto reply =
            SingleInstance::request(SingleInstance::standardPlaces(supportDir, env), remote->request, 3000);
        if (reply == QByteArray("ok")) return 0;
        if (reply)
            std::fprintf(stderr, "vireko %s: the running Vireko refused it (%s).\n", qPrintable(remote->option),
                         reply->constData());
        else
            std::fprintf(stderr, "vireko %s: Vireko is not running on %s (no instance answered).\n",
                         qPrintable(remote->option), qPrintable(supportDir));
        return 1;
    }

    // On a Wayland session the panels need X11 through XWayland: Qt must not pick its Wayland platform. Given
    // as Qt's own option rather than in the environment, so the programs we open keep their own choice.
    const std::optional<QString> platform =
        DesktopSession::platformOverride(Env::process(), QStringList(argv, argv + argc));
    QByteArray platformOption("-platform");
    QByteArray platformName = platform.value_or(QString()).toUtf8();
    std::vector<char*> arguments(argv, argv + argc);
    if (platform) {
        arguments.push_back(platformOption.data());
        arguments.push_back(platformName.data());
    }
    arguments.push_back(nullptr);
    int argumentCount = int(arguments.size()) - 1;

    QApplication app(argumentCount, arguments.data());
    PaintThreads::limit();
    QApplication::setApplicationName(QStringLiteral("Vireko"));
    QApplication::setQuitOnLastWindowClosed(false);
    InfoDictionary::setMain(
        InfoDictionary::read(InfoDictionary::pathFor(QApplication::applicationDirPath())));
    // Settings found damaged (now or while running) were moved aside: the user hears of it once.
    DesktopNotices& notices = DesktopNotices::standard();
    UserDefaults::standard().setOnReset([&notices](const QString& backup) {
        notices.tell(DesktopNotices::settingsResetText(backup));
    });

    const Env::Environment env = Env::process();
    const QString supportDir = storeFolder(env);
    SingleInstance instance(SingleInstance::standardPlaces(supportDir, env));
    if (instance.start() == SingleInstance::Role::secondary) {
        if (SingleInstance::request(SingleInstance::standardPlaces(supportDir, env), "reopen")) return 0;
        std::fprintf(stderr, "Vireko is already running on %s but does not answer.\n",
                     qPrintable(supportDir));
        return 1;
    }
    if (platform)
        Log::write(Log::Category::app, Log::Level::info,
                   QStringLiteral("Wayland session with XWayland: running on the xcb platform"));
    if (DesktopSession::kind(env) == DesktopSession::Kind::waylandOnly) {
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
    // `vireko --toggle`, `--show` and `--settings` from a later launch, run once the request is answered.
    const auto later = [&delegate](void (AppDelegate::*action)()) {
        return [&delegate, action](const QByteArray&) {
            QMetaObject::invokeMethod(
                &delegate, [&delegate, action] { (delegate.*action)(); }, Qt::QueuedConnection);
            return QByteArray("ok");
        };
    };
    instance.handle("toggle", later(&AppDelegate::toggleShelf));
    instance.handle("show", later(&AppDelegate::showShelf));
    instance.handle("settings", later(&AppDelegate::showPreferences));
    // Questions only tests may ask.
    if (qEnvironmentVariable("VIREKO_TEST_QUERIES") == QLatin1String("1"))
        answerTestQueries(instance, delegate, reopens);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::willTerminate);
    delegate.didFinishLaunching();
    return QApplication::exec();
}
