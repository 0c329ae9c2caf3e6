// The updater's one main-thread object: checks on schedule and on demand, the offer, skip and later, the
// download and staging, the hand-over to the install script, and the reminder the tray menu shows.
#pragma once

#include "app/services/UpdateService.h"
#include "app/update/UpdateAlert.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateWindowController.h"
#include "core/model/Date.h"
#include "core/update/SystemVersion.h"
#include "core/update/UpdateConfig.h"
#include "core/update/UpdateFeed.h"
#include "core/update/UpdateReminder.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class UserDefaults;

class UpdateController : public QObject, public UpdateService {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind {
            available,
            needsNewerSystem,
            ready,
            failed,
            checking,
            upToDate,
            downloading,
            installing
        };

        Kind kind = Kind::checking;
        std::optional<UpdateFeed> feed;  // available, needsNewerSystem, ready
        QString title;                   // failed
        QString message;                 // failed

        bool operator==(const Phase&) const = default;

        static Phase with(Kind kind, const UpdateFeed& feed) { return {kind, feed, {}, {}}; }
        static Phase failed(const QString& title, const QString& message)
        {
            return {Kind::failed, std::nullopt, title, message};
        }
        static Phase of(Kind kind) { return {kind, std::nullopt, {}, {}}; }
    };

    // Everything the controller needs from the running program; current() fills it for this process.
    struct Host {
        UserDefaults* defaults = nullptr;
        std::function<Date()> now;
        qint64 runningBuild = 0;
        QString appVersion = QStringLiteral("?");
        OperatingSystemVersion system;
        QString systemVersion;           // as the alerts show it
        std::optional<QUrl> websiteURL;  // the information dictionary's links
        std::optional<QUrl> changelogURL;
        QString runningFolder;  // the install folder this process runs from
        QString trashDir;
        qint64 pid = 0;                              // what the install script waits for
        std::function<void(const QUrl&)> open;       // the default browser
        std::function<void(const QString&)> reveal;  // the file manager, with the item selected
        std::function<void()> terminate;             // quit right after the install script started
        QNetworkAccessManager* network = nullptr;
        int transferTimeoutMs = 20000;

        static Host current();
    };

    static constexpr char checkFailedTitle[] = "Vireko couldn't check for updates";
    static constexpr char installFailedTitle[] = "Vireko couldn't install the update";

    UpdateController(const QString& supportDir, const UpdateConfig& config, Host host,
                     QObject* parent = nullptr);
    ~UpdateController() override;

    // The updater of this build, as the information dictionary configures it.
    static std::unique_ptr<UpdateController> make(const QString& supportDir);
    // The reminder stored by an earlier run, unless it was installed or skipped since.
    static std::optional<UpdateReminder> storedReminder(const UserDefaults& defaults, qint64 runningBuild);

    // The "Check for Updates…" command: a manual check, or the website when the build has no updater.
    void checkNow() override;
    // The hourly tick of the update timer.
    void checkIfDue(bool enabled) override;
    void check(bool manual);

    // The user's actions.
    void download();
    void install();
    void skip();
    void dismiss();
    void later();
    // The tray menu's "Update to Vireko …" entry.
    void reopen();
    void showWaiting() override { reopen(); }
    void openChangelog();
    // Shows what the install script left when it could not swap the folders; call once after launch.
    void reportInstallOutcome();

    const std::optional<Phase>& phase() const { return phase_; }
    std::optional<UpdateReminder> reminder() const override { return reminder_; }
    // Releases newer than the running build while an offer is shown, highest build first.
    QList<UpdateFeed::Release> newReleases() const;
    std::optional<QUrl> changelogURL() const;
    bool unavailable() const { return !config_.isConfigured(); }
    bool busy() const { return work_.has_value(); }
    const QString& appVersion() const { return host_.appVersion; }

    // Shows a phase: the release or status window, or an alert, placed where the last one was.
    void present(const Phase& phase);

    UpdateWindowController* window() const { return window_; }
    UpdateAlert* alert() const { return alert_; }

Q_SIGNALS:
    void phaseChanged();
    // The waiting update changed: the tray menu's entry comes or goes.
    void reminderChanged();
    // A check ended (or was cancelled), or a manual check opened the website instead.
    void checked();

private:
    struct Work {
        quint64 id = 0;
        QPointer<QNetworkReply> reply;
        bool isCheck = false;
    };

    void setReminder(const std::optional<UpdateReminder>& reminder);
    void installFailed(const UpdateFailure& failure);
    void cancelWork();
    bool isCurrent(quint64 id) const { return work_ && work_->id == id; }
    bool stagedFileExists(qint64 build) const;
    void closeWindow();
    void closeAlert();
    std::optional<QRect> anchor() const;
    void showAlert(const Phase& phase);

    Host host_;
    std::optional<Phase> phase_;
    std::optional<UpdateReminder> reminder_;
    std::optional<UpdateFeed> found_;
    UpdateConfig config_;
    UpdateInstaller installer_;
    std::optional<Work> work_;
    quint64 nextWork_ = 0;
    QPointer<UpdateWindowController> window_;
    QPointer<UpdateAlert> alert_;
    std::optional<std::pair<qint64, QString>> unpacked_;
};

}  // namespace vireko
