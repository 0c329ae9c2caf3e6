/*
 * Takes an update from the check through download and staging to the install, and shows each step
 * in a window or an alert. phase_ is what the user sees and work_ is the one job under way; a
 * check and a download share it, so they never overlap. Every job has an id, and its completion
 * does nothing once that job is no longer current. present() is the single way to change what is
 * shown, and dismiss() cancels the job and clears it. The reminder and the skipped build live in
 * the user defaults and outlast the process.
 */
#include "app/update/UpdateController.h"

#include "app/platform/DesktopWorkspace.h"
#include "app/update/UpdateAlert.h"
#include "app/update/UpdateWindowController.h"
#include "core/model/Feedback.h"
#include "core/model/InfoDictionary.h"
#include "core/model/UserDefaults.h"
#include "core/model/VirekoPaths.h"
#include "core/update/InstallScript.h"
#include "core/update/UpdateSchedule.h"
#include "core/update/UpdateStage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <memory>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// The two waiting keys describe one reminder, so setReminder() writes and removes them together.
const QString lastCheckKey = u"updateLastCheck"_s;
const QString skippedBuildKey = u"updateSkippedBuild"_s;
const QString waitingVersionKey = u"updateWaitingVersion"_s;
const QString waitingBuildKey = u"updateWaitingBuild"_s;

// A missing value and one that isn't a whole number both come back empty.
std::optional<qint64> wholeValue(const UserDefaults& defaults, const QString& key)
{
    const auto value = defaults.value(key);
    return value ? value->whole() : std::nullopt;
}

// "major.minor", with ".patch" when it is not 0.
QString displayVersion(const OperatingSystemVersion& version)
{
    // Version 2.36 with patch 0 gives "2.36"; with patch 1 it gives "2.36.1".
    QString text = SystemVersion::majorMinor(version);
    if (version.patchVersion != 0) text += u'.' + QString::number(version.patchVersion);
    return text;
}

}  // namespace

UpdateController::Host UpdateController::Host::current()
{
    Host host;
    host.defaults = &UserDefaults::standard();
    host.now = [] { return Date::now(); };
    // The running folder is the parent of the folder holding the executable, with symbolic links
    // resolved. install() later passes it on as the copy to be replaced.
    host.runningFolder = QDir(QCoreApplication::applicationDirPath() + u"/.."_s).canonicalPath();
    const InfoDictionary info = InfoDictionary::main();
    host.appVersion = Feedback::appVersion(info);
    host.runningBuild = Feedback::build(info);
    host.websiteURL = linkURL(InfoLink::website, info);
    host.changelogURL = linkURL(InfoLink::changelog, info);
    host.system = SystemVersion::current();
    host.systemVersion = displayVersion(host.system);
    host.trashDir = InstallScript::standardTrash();
    host.pid = QCoreApplication::applicationPid();
    host.open = [](const QUrl& url) { DesktopWorkspace().open(url); };
    host.reveal = [](const QString& path) { DesktopWorkspace().reveal(path); };
    host.terminate = [] { QCoreApplication::quit(); };
    return host;
}

std::unique_ptr<UpdateController> UpdateController::make(const QString& supportDir)
{
    const InfoDictionary info = InfoDictionary::main();
    return std::make_unique<UpdateController>(
        supportDir,
        UpdateConfig::from(info.string(InfoDictionary::appcastKey),
                           info.string(InfoDictionary::updatePublicKeyKey)),
        Host::current());
}

UpdateController::UpdateController(const QString& supportDir, const UpdateConfig& config, Host host,
                                   QObject* parent)
    : QObject(parent),
      host_(std::move(host)),
      config_(config),
      installer_(UpdateInstaller::Setup{InstallScript::workDir(supportDir), config.allowInsecureLocal,
                                        UpdateInstaller::userAgent(host_.appVersion, host_.systemVersion),
                                        host_.transferTimeoutMs, host_.network})
{
    // Assigned directly rather than through setReminder(): the value comes from the defaults, so
    // there is nothing to write back or announce.
    reminder_ = storedReminder(*host_.defaults, host_.runningBuild);
    // The callbacks are looked up when the signal fires, so they may be set after construction.
    connect(this, &UpdateController::reminderChanged, this, [this] {
        if (onReminderChanged) onReminderChanged();
    });
    connect(this, &UpdateController::checked, this, [this] {
        if (onChecked) onChecked();
    });
    // A swap the install script had to undo is reported once the relaunched copy has started.
    QMetaObject::invokeMethod(this, &UpdateController::reportInstallOutcome, Qt::QueuedConnection);
}

// Stopping the work first can still emit checked(), which needs the controller whole. The window
// and alert are deleted at once, since they refer back to this object and mustn't outlive it.
UpdateController::~UpdateController()
{
    cancelWork();
    delete window_.data();
    delete alert_.data();
}

std::optional<UpdateReminder> UpdateController::storedReminder(const UserDefaults& defaults,
                                                               qint64 runningBuild)
{
    const auto version = defaults.value(waitingVersionKey);
    return UpdateReminder::restore(version ? version->text() : std::nullopt,
                                   wholeValue(defaults, waitingBuildKey), runningBuild,
                                   wholeValue(defaults, skippedBuildKey));
}

// An unchanged reminder causes neither a write nor a signal. Otherwise the defaults are updated
// before the signal, so a listener that reads them sees the new state.
void UpdateController::setReminder(const std::optional<UpdateReminder>& reminder)
{
    if (reminder == reminder_) return;
    reminder_ = reminder;
    if (reminder)
        host_.defaults->update({{waitingVersionKey, reminder->version}, {waitingBuildKey, reminder->build}});
    else
        host_.defaults->update({}, {waitingVersionKey, waitingBuildKey});
    Q_EMIT reminderChanged();
}

// A build without a configured feed opens the website instead. checked() is emitted there too, so
// whoever waits for the end of a check is always answered.
void UpdateController::checkNow()
{
    if (config_.isConfigured()) return check(true);
    if (host_.websiteURL && host_.open) host_.open(*host_.websiteURL);
    Q_EMIT checked();
}

void UpdateController::checkIfDue(bool enabled)
{
    // A download or staging blocks the timed check as well, since all of them use work_.
    if (work_) return;
    const auto stored = host_.defaults->value(lastCheckKey);
    const std::optional<Date> lastCheck = stored ? stored->date() : std::nullopt;
    if (UpdateSchedule::isDue(lastCheck, host_.now(), enabled, config_.isConfigured())) check(false);
}

// A manual check shows its progress and every outcome it handles with a phase. A background check
// stays silent unless it finds an available update.
void UpdateController::check(bool manual)
{
    if (!config_.feedURL || !config_.publicKey || work_) return;
    if (manual) present(Phase::of(Phase::Kind::checking));
    // The id lets a completion ask isCurrent() whether its job still counts, so a late answer to a
    // cancelled check can't change the window of the next one.
    const quint64 id = ++nextWork_;
    const qint64 runningBuild = host_.runningBuild;
    work_ = Work{id, nullptr, true};
    work_->reply = installer_.fetch(*config_.feedURL, [this, id, manual,
                                                       runningBuild](UpdateInstaller::FeedResult result) {
        if (!isCurrent(id)) return;
        if (const auto* feed = std::get_if<UpdateFeed>(&result)) {
            // Only a feed that was actually read moves the date. After a failed check the old date
            // stays, so the next timed check isn't put off.
            host_.defaults->set(lastCheckKey, host_.now());
            const auto offer =
                feed->offer(runningBuild, host_.system, wholeValue(*host_.defaults, skippedBuildKey), manual);
            setReminder(UpdateReminder::after(offer, *feed));
            // Only an available feed is kept, so that reopen() can show it without asking the
            // server again.
            found_ = offer == UpdateFeed::Offer::available ? std::optional(*feed) : std::nullopt;
            switch (offer) {
                case UpdateFeed::Offer::upToDate:
                    if (manual) present(Phase::of(Phase::Kind::upToDate));
                    break;
                case UpdateFeed::Offer::needsNewerSystem:
                    if (manual) present(Phase::with(Phase::Kind::needsNewerSystem, *feed));
                    break;
                case UpdateFeed::Offer::skipped:
                    break;
                case UpdateFeed::Offer::available:
                    // If this build was already unpacked during this run, the offer goes straight
                    // to ready and the download isn't repeated.
                    present(Phase::with(
                        stagedFileExists(feed->build) ? Phase::Kind::ready : Phase::Kind::available, *feed));
                    break;
            }
        } else if (manual) {
            present(Phase::failed(QString::fromUtf8(checkFailedTitle),
                                  std::get<UpdateFailure>(result).message()));
        }
        // The job is released before the signal, so a listener can start new work from it.
        work_.reset();
        Q_EMIT checked();
    });
}

// Both the build and the file must match: with build 58 unpacked, a feed for 59 needs its own
// download, and so does 58 once its folder is gone.
bool UpdateController::stagedFileExists(qint64 build) const
{
    return unpacked_ && unpacked_->first == build && QFileInfo::exists(unpacked_->second);
}

void UpdateController::download()
{
    if (!phase_ || phase_->kind != Phase::Kind::available || !phase_->feed || !config_.publicKey || work_)
        return;
    // Copied because the next present() replaces phase_, and the feed with it.
    const UpdateFeed feed = *phase_->feed;
    const QByteArray key = *config_.publicKey;
    present(Phase::of(Phase::Kind::downloading));
    const quint64 id = ++nextWork_;
    // The last value says this isn't a check, so cancelling it doesn't emit checked().
    work_ = Work{id, nullptr, false};
    work_->reply = installer_.download(feed, [this, id, feed, key](UpdateInstaller::DataResult result) {
        if (!isCurrent(id)) return;
        // The transfer is over, so there is no reply left to cancel. work_ itself stays set
        // through staging, which keeps other jobs out and lets a cancellation be noticed.
        work_->reply = nullptr;
        if (const auto* failure = std::get_if<UpdateFailure>(&result)) {
            work_.reset();
            return installFailed(*failure);
        }
        // Unpacking and reading signatures is slow file work: it runs on a thread of its own and its result
        // comes back here, where a cancelled download drops it.
        auto outcome =
            std::make_shared<UpdateInstaller::StageResult>(UpdateFailure::of(UpdateFailure::Kind::unpack));
        // The worker gets copies and never touches the controller, which may change or go away
        // while it runs. Only the shared outcome connects the two: the worker writes it before
        // finishing and the handler reads it afterwards.
        const UpdateInstaller installer = installer_;
        const QString running = host_.runningFolder;
        QThread* worker = QThread::create([outcome, installer, zip = std::get<QByteArray>(result), feed, key,
                                           running] { *outcome = installer.stage(zip, feed, key, running); });
        worker->setObjectName(u"update staging"_s);
        // The thread deletes itself when done, even if the download was cancelled; cancelling
        // doesn't stop it, it only makes its result ignored.
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        // Using this object as context brings the handler back to the controller's thread and
        // drops it if the controller is destroyed.
        connect(worker, &QThread::finished, this, [this, id, outcome, feed] {
            if (!isCurrent(id)) return;
            work_.reset();
            if (const auto* app = std::get_if<QString>(outcome.get())) {
                // Set before the ready phase is shown, because install() refuses to run without
                // it.
                unpacked_ = std::pair(feed.build, *app);
                present(Phase::with(Phase::Kind::ready, feed));
            } else {
                installFailed(std::get<UpdateFailure>(*outcome));
            }
        });
        worker->start(QThread::HighPriority);
    });
}

// When a folder can't be written, it is also revealed, so the user sees the place the message
// speaks of.
void UpdateController::installFailed(const UpdateFailure& failure)
{
    if (failure.kind == UpdateFailure::Kind::notWritable && host_.reveal) host_.reveal(failure.payload);
    present(Phase::failed(QString::fromUtf8(installFailedTitle), failure.message()));
}

void UpdateController::install()
{
    // Ready can come from a finished download or from a check that found the build already
    // unpacked; both leave the path in unpacked_.
    if (!phase_ || phase_->kind != Phase::Kind::ready || !unpacked_) return;
    present(Phase::of(Phase::Kind::installing));
    const auto failure = installer_.install(unpacked_->second, host_.runningFolder, host_.pid, host_.trashDir,
                                            host_.now().toDateTime());
    // The program ends only after the installer reports no failure. On failure it keeps running
    // and shows the alert.
    if (failure) return installFailed(*failure);
    if (host_.terminate) host_.terminate();
}

void UpdateController::skip()
{
    // The build must be read before dismiss() clears phase_. Storing it makes later checks pass it
    // to the feed as the skipped one.
    if (phase_ && phase_->kind == Phase::Kind::available && phase_->feed)
        host_.defaults->set(skippedBuildKey, phase_->feed->build);
    setReminder(std::nullopt);
    found_.reset();
    dismiss();
}

// The kind is noted before the job is released. A cancelled check still emits checked(), so those
// waiting for its end aren't left hanging; a cancelled download emits nothing.
void UpdateController::cancelWork()
{
    if (!work_) return;
    const bool wasCheck = work_->isCheck;
    UpdateInstaller::cancel(work_->reply);
    work_.reset();
    if (wasCheck) Q_EMIT checked();
}

// The pointer is cleared before closing, so a call back into the controller during the close finds
// no window and stops there. Deletion is deferred because the call may come from one of the
// window's own handlers.
void UpdateController::closeWindow()
{
    if (!window_) return;
    UpdateWindowController* window = window_;
    window_ = nullptr;
    window->close();
    window->deleteLater();
}

// The same order as closeWindow(): the alert's buttons lead here through dismiss(), while the
// alert is still running their handler.
void UpdateController::closeAlert()
{
    if (!alert_) return;
    UpdateAlert* alert = alert_;
    alert_ = nullptr;
    alert->close();
    alert->deleteLater();
}

// Safe to repeat: each step does nothing when its object is already gone, and phaseChanged() is
// emitted only if something was being shown.
void UpdateController::dismiss()
{
    cancelWork();
    closeWindow();
    closeAlert();
    if (phase_) {
        phase_.reset();
        Q_EMIT phaseChanged();
    }
}

// Unlike skip(), this leaves the reminder and the found feed in place, so reopen() can bring the
// offer back.
void UpdateController::later()
{
    dismiss();
}

void UpdateController::reopen()
{
    if (work_) return;
    // The feed is held in memory only. After a restart just the reminder is restored, so the offer
    // has to be fetched by a new check.
    if (found_ && reminder_ && found_->build == reminder_->build) {
        present(Phase::with(stagedFileExists(found_->build) ? Phase::Kind::ready : Phase::Kind::available,
                            *found_));
        return;
    }
    checkNow();
}

void UpdateController::openChangelog()
{
    if (const auto url = changelogURL(); url && host_.open) host_.open(*url);
}

// Does nothing when no message was left by the install script; otherwise the message is shown as a
// failed install.
void UpdateController::reportInstallOutcome()
{
    if (const auto message = InstallScript::takeStatus(installer_.setup().workDir))
        present(Phase::failed(QString::fromUtf8(installFailedTitle), *message));
}

QList<UpdateFeed::Release> UpdateController::newReleases() const
{
    if (!phase_ || phase_->kind != Phase::Kind::available || !phase_->feed) return {};
    return phase_->feed->notes(host_.runningBuild);
}

// The feed's own link counts only while its offer is shown; in every other phase the link built
// into the host is used.
std::optional<QUrl> UpdateController::changelogURL() const
{
    if (phase_ && phase_->kind == Phase::Kind::available && phase_->feed && phase_->feed->changelogURL)
        return phase_->feed->changelogURL;
    return host_.changelogURL;
}

// A hidden window gives no frame, so the alert is asked next. An empty result means there is no
// earlier place to keep.
std::optional<QRect> UpdateController::anchor() const
{
    if (window_) {
        if (const auto frame = window_->visibleFrame()) return frame;
    }
    if (alert_) return alert_->visibleFrame();
    return std::nullopt;
}

// phase_ is set before anything is built, as the window takes its content from this controller.
// The place of the old window or alert is read before either is closed, so the next one opens
// where the user was looking.
void UpdateController::present(const Phase& phase)
{
    phase_ = phase;
    Q_EMIT phaseChanged();
    const std::optional<QRect> near = anchor();
    closeAlert();
    using Kind = Phase::Kind;
    switch (phase.kind) {
        case Kind::ready:
        case Kind::checking:
        case Kind::downloading:
        case Kind::installing:
        case Kind::available: {
            const auto kind = phase.kind == Kind::available ? UpdateWindowController::Kind::release
                                                            : UpdateWindowController::Kind::status;
            // Moving from checking to downloading keeps the same status window; moving from an
            // offer to downloading replaces the release window with a status one.
            if (window_ && window_->kind() != kind) closeWindow();
            if (!window_) window_ = new UpdateWindowController(this, kind);
            window_->show(near);
            break;
        }
        case Kind::needsNewerSystem:
        case Kind::failed:
        case Kind::upToDate:
            closeWindow();
            showAlert(phase);
            alert_->show(near);
            break;
    }
}

// Only builds the alert and stores it in alert_; present() places and shows it.
void UpdateController::showAlert(const Phase& phase)
{
    QString title;
    QString message;
    switch (phase.kind) {
        case Phase::Kind::failed:
            title = phase.title;
            message = phase.message;
            break;
        case Phase::Kind::needsNewerSystem:
            // This phase must carry a feed. With the values 1.5.0 and 2.31 the title reads "Vireko
            // 1.5.0 needs a newer system" and the message asks for glibc 2.31 or later.
            title = u"Vireko "_s + phase.feed->version + u" needs a newer system"_s;
            message = u"It needs glibc "_s + phase.feed->minimumSystemVersion + u" or later. You're on "_s +
                      host_.systemVersion + u'.';
            break;
        default:
            title = u"You're up to date!"_s;
            message = u"Vireko "_s + host_.appVersion + u" is currently the newest version available."_s;
            break;
    }
    // The actions hold a guarded pointer, so a button pressed after the controller is gone does
    // nothing.
    QPointer<UpdateController> self(this);
    QList<UpdateAlert::Action> actions{{u"OK"_s, [self] {
                                            if (self) self->dismiss();
                                        }}};
    // A failure offers only OK; the other alerts add the history button when a link exists.
    if (phase.kind != Phase::Kind::failed && changelogURL())
        actions.append({u"Version History"_s, [self] {
                            if (!self) return;
                            self->openChangelog();
                            self->dismiss();
                        }});
    alert_ = new UpdateAlert(title, message, actions, [self] {
        if (self) self->dismiss();
    });
}

}  // namespace vireko
