// Usage sharing: while the user allows it and the build is configured, feeds arrivals and views into the
// ledger, keeps telemetry.json current and posts the launch, the milestones and the daily count.
#pragma once

#include "app/services/TelemetryService.h"
#include "app/telemetry/TelemetryConfig.h"
#include "core/model/Date.h"
#include "core/telemetry/TelemetryLedger.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

class QNetworkAccessManager;

namespace vireko {

class TelemetryController : public QObject, public TelemetryService {
    Q_OBJECT
public:
    // What the controller needs from the running program; current() fills it for this process.
    struct Host {
        QString distinctID;     // the machine identifier
        QString systemVersion;  // "major.minor"
        std::function<Date()> now;
        QNetworkAccessManager* network = nullptr;  // a session of its own when null
        int timeoutMs = 60000;

        static Host current();
    };

    TelemetryController(TelemetryConfig config, const QString& supportDir, const QString& appVersion,
                        Host host, QObject* parent = nullptr);
    ~TelemetryController() override;

    static std::unique_ptr<TelemetryController> make(const QString& supportDir, const QString& appVersion);

    void setEnabled(bool on) override;
    void arrived(const std::vector<ShelfItem>& items) override;
    void viewed(const ShelfItem& item) override;
    void flush();
    void save();

    bool enabled() const { return enabled_; }
    bool timerRunning() const { return timer_.isActive(); }
    const TelemetryLedger& ledger() const { return ledger_; }
    const QString& ledgerPath() const { return ledgerPath_; }

private:
    enum class Post { launch, milestone, summary };
    void post(const TelemetryRequest& request, std::function<void(bool accepted)> done);
    void start();
    void stop();

    TelemetryConfig config_;
    QString ledgerPath_;
    TelemetryLedger ledger_;
    QString appVersion_;
    Host host_;
    QNetworkAccessManager* network_;
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    bool enabled_ = false;
    bool sentLaunch_ = false;
    std::set<TelemetryEvent> inFlight_;
    QTimer timer_;
    // A new ledger at every start: results of posts made for an older one never mark it.
    quint64 generation_ = 0;
};

}  // namespace vireko
