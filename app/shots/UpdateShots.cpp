// Pictures of the update window in each of its states, and of its alerts, for docs/shots.
#include "app/shots/ShotRegistry.h"
#include "app/update/UpdateController.h"
#include "core/model/UserDefaults.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;
using vireko::shots::ShotContext;

namespace vireko {

namespace {

// The newest release has a date and labelled groups. The second one, build 57, is given no date,
// so its header shows the layout without a date label.
UpdateFeed sampleFeed()
{
    using Release = UpdateFeed::Release;
    using Group = Release::Group;
    UpdateFeed feed;
    feed.version = u"1.5.0"_s;
    feed.build = 58;
    feed.minimumSystemVersion = u"2.31"_s;
    feed.url = QUrl(u"https://updates.vireko.example/Vireko-58.zip"_s);
    feed.changelogURL = QUrl(u"https://vireko.example/changelog"_s);
    feed.releases = {
        Release(
            u"1.5.0"_s, 58, u"June 1, 2026"_s, {},
            {Group{
                 u"New"_s,
                 {u"Compare two versions of an image side by side, or swipe between them with the arrow keys."_s,
                  u"The drawer remembers the last session you looked at."_s}},
             Group{u"Fixed"_s, {u"Thumbnails of very tall screenshots are no longer cut off."_s}}}),
        Release(u"1.4.1"_s, 57, std::nullopt, {u"Faster start-up with large histories."_s}, {}),
    };
    return feed;
}

// Builds a controller on a fixture host, puts it straight into the wanted phase and grabs the
// widget that present() made. No check, download or install is started, so a picture depends on
// the phase and the host values set here alone.
QImage render(const ShotContext& context, const UpdateController::Phase& phase, bool releases = true)
{
    // Settings live in the scratch folder, so a skipped build or reminder stored on this machine
    // can't change a picture. The controller keeps a pointer to them, so they are declared before
    // it and outlive it.
    UserDefaults defaults(context.scratch + u"/defaults.json"_s);
    UpdateController::Host host;
    host.defaults = &defaults;
    host.now = [now = context.now] { return Date(now); };
    // Build 56 is below both sample builds, 57 and 58, so each of them is newer than the running
    // one.
    host.runningBuild = 56;
    host.appVersion = u"1.4.0"_s;
    host.systemVersion = u"2.36"_s;
    // This is the fallback link of changelogURL(); a picture without a history link needs it unset
    // as well as the feed's own.
    if (releases) host.changelogURL = QUrl(u"https://vireko.example/changelog"_s);
    UpdateController controller(context.scratch, UpdateConfig{}, host);
    controller.present(phase);
    // present() leaves either a window or an alert, never both: the window phases close the alert
    // and the alert phases close the window. With no window, the alert is therefore there to be
    // grabbed.
    QWidget* shown = controller.window() ? static_cast<QWidget*>(controller.window())
                                         : static_cast<QWidget*>(controller.alert()->box());
    // Styles and the final size must be settled before grabbing, or the picture would show an
    // unfinished layout.
    shown->ensurePolished();
    shown->adjustSize();
    return shown->grab().toImage();
}

using Kind = UpdateController::Phase::Kind;

VIREKO_SHOT("update-release", [](const ShotContext& c) {
    return render(c, UpdateController::Phase::with(Kind::available, sampleFeed()));
});
// Both sources of the history link are removed: the feed's here, the host's by passing false.
VIREKO_SHOT("update-release-without-notes", [](const ShotContext& c) {
    UpdateFeed feed = sampleFeed();
    feed.releases.clear();
    feed.changelogURL.reset();
    return render(c, UpdateController::Phase::with(Kind::available, feed), false);
});
VIREKO_SHOT("update-checking",
            [](const ShotContext& c) { return render(c, UpdateController::Phase::of(Kind::checking)); });
VIREKO_SHOT("update-downloading",
            [](const ShotContext& c) { return render(c, UpdateController::Phase::of(Kind::downloading)); });
VIREKO_SHOT("update-ready", [](const ShotContext& c) {
    return render(c, UpdateController::Phase::with(Kind::ready, sampleFeed()));
});
VIREKO_SHOT("update-installing",
            [](const ShotContext& c) { return render(c, UpdateController::Phase::of(Kind::installing)); });
VIREKO_SHOT("update-alert-up-to-date",
            [](const ShotContext& c) { return render(c, UpdateController::Phase::of(Kind::upToDate)); });
// The failed phase is built by hand rather than through installFailed(), which would also reveal
// the folder. The empty payload only serves to get the message.
VIREKO_SHOT("update-alert-failed", [](const ShotContext& c) {
    return render(c, UpdateController::Phase::failed(QString::fromUtf8(UpdateController::installFailedTitle),
                                                     UpdateFailure::notWritable({}).message()));
});
VIREKO_SHOT("update-alert-needs-newer-system", [](const ShotContext& c) {
    return render(c, UpdateController::Phase::with(Kind::needsNewerSystem, sampleFeed()));
});

}  // namespace

}  // namespace vireko
