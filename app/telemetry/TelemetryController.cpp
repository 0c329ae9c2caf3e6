/*
 * Turns arrivals and views into ledger entries and posts what the ledger still has to send. Each
 * change is saved first and then flushed; an hourly timer flushes again, which retries failed
 * posts and picks up a new day. An entry is confirmed only after a 2xx answer, so a failed post
 * stays unsent. enabled_ gates all of this, while inFlight_ stops a second post of the same event
 * and generation_ ties answers to the ledger they were sent for.
 */
#include "app/telemetry/TelemetryController.h"

#include "core/model/MachineID.h"
#include "core/update/SystemVersion.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vireko {

TelemetryController::Host TelemetryController::Host::current()
{
    Host host;
    host.distinctID = MachineID::id();
    host.systemVersion = SystemVersion::majorMinor(SystemVersion::current());
    host.now = [] { return Date::now(); };
    return host;
}

std::unique_ptr<TelemetryController> TelemetryController::make(const QString& supportDir,
                                                               const QString& appVersion)
{
    return std::make_unique<TelemetryController>(TelemetryConfig::from(InfoDictionary::main()), supportDir,
                                                 appVersion, Host::current());
}

TelemetryController::TelemetryController(TelemetryConfig config, const QString& supportDir,
                                         const QString& appVersion, Host host, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      ledgerPath_(supportDir + u'/' + QString::fromLatin1(TelemetryLedger::fileName)),
      appVersion_(appVersion),
      host_(std::move(host)),
      network_(host_.network)
{
    // A network manager passed in by the host stays the host's property; only one made here is
    // owned and destroyed with the controller.
    if (!network_) {
        // Nothing is kept between requests: no cookies, no cache.
        ownNetwork_ = std::make_unique<QNetworkAccessManager>();
        ownNetwork_->setCookieJar(nullptr);
        network_ = ownNetwork_.get();
    }
    timer_.setInterval(3600 * 1000);
    timer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &TelemetryController::flush);
}

TelemetryController::~TelemetryController()
{
    // Replies of our own session end here, while the state their completions touch still exists.
    ownNetwork_.reset();
}

void TelemetryController::setEnabled(bool on)
{
    if (on) {
        // Switching on without a host and a token counts as off, so enabled_ is true only when
        // posts can be addressed. Repeating the current state does nothing and doesn't restart the
        // ledger.
        const bool ready = config_.isConfigured();
        if (ready == enabled_) return;
        enabled_ = ready;
        if (ready)
            start();
        else
            stop();
        return;
    }
    if (!enabled_) return;
    enabled_ = false;
    stop();
}

void TelemetryController::start()
{
    ++generation_;
    ledger_ = TelemetryLedger::load(ledgerPath_);
    // The launch is posted at most once per controller, even if sharing is switched off and on
    // again. It has no completion, so a failed launch post isn't retried.
    if (!sentLaunch_) {
        sentLaunch_ = true;
        post(TelemetryRequest(TelemetryEvent::appLaunched), nullptr);
    }
    flush();
    timer_.start();
}

// Switching off forgets everything: the counts in memory and the file on disk. The new generation
// keeps answers still under way from writing the file again.
void TelemetryController::stop()
{
    ++generation_;
    timer_.stop();
    ledger_ = TelemetryLedger();
    QFile::remove(ledgerPath_);
}

void TelemetryController::arrived(const std::vector<ShelfItem>& items)
{
    if (!enabled_ || items.empty()) return;
    ledger_.arrived(QList<ShelfItem>(items.begin(), items.end()));
    save();
    flush();
}

void TelemetryController::viewed(const ShelfItem& item)
{
    if (!enabled_) return;
    ledger_.viewed(item);
    save();
    flush();
}

void TelemetryController::save()
{
    ledger_.saveOrLog(ledgerPath_);
}

// Posts every unsent milestone and the daily count, skipping events that already have a request
// under way. It may be called at any time and as often as wanted.
void TelemetryController::flush()
{
    if (!enabled_) return;
    const quint64 generation = generation_;
    for (const TelemetryRequest& request : ledger_.unsent()) {
        const TelemetryEvent event = request.event;
        if (inFlight_.count(event)) continue;
        // Marked before posting, because post() can call its completion at once when there is no
        // endpoint, and that completion removes the mark.
        inFlight_.insert(event);
        post(request, [this, event, generation](bool accepted) {
            // The mark goes first, even for an outdated answer, or the event would stay blocked.
            // Example: a post made in generation 1 is answered after sharing went off (2) and on
            // again (3); the event is freed, but the new ledger isn't marked.
            inFlight_.erase(event);
            if (!accepted || !enabled_ || generation != generation_) return;
            ledger_.confirm(event);
            save();
        });
    }
    // The day is fixed when the count is sent, so an answer arriving after midnight still confirms
    // the day it was made for.
    const QString day = TelemetryLedger::day(host_.now());
    const auto summary = ledger_.summary(day);
    if (summary && !inFlight_.count(TelemetryEvent::itemsCaptured)) {
        inFlight_.insert(TelemetryEvent::itemsCaptured);
        post(*summary, [this, request = *summary, day, generation](bool accepted) {
            inFlight_.erase(TelemetryEvent::itemsCaptured);
            if (!accepted || !enabled_ || generation != generation_) return;
            ledger_.confirmSummary(request, day);
            save();
        });
    }
}

void TelemetryController::post(const TelemetryRequest& request, std::function<void(bool)> done)
{
    const auto endpoint = config_.endpoint();
    // Without an address or token the caller hears of a refusal at once, before this function
    // returns.
    if (!endpoint || !config_.token) {
        if (done) done(false);
        return;
    }
    QNetworkRequest http(*endpoint);
    http.setTransferTimeout(host_.timeoutMs);
    http.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    http.setHeader(QNetworkRequest::UserAgentHeader, u"Vireko/"_s + appVersion_);
    http.setRawHeader("Accept-Language", "en");
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const QByteArray body =
        request.body(*config_.token, host_.distinctID, appVersion_, host_.systemVersion, host_.now());
    QNetworkReply* reply = network_->post(http, body);
    // With this object as context, the completion isn't run once the controller is gone.
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A request that got no HTTP answer, such as a timeout, has no status and counts as 0,
        // hence as not accepted.
        const int code = status.isValid() ? status.toInt() : 0;
        const int error = reply->error();
        // 4xx and 5xx are flagged as errors too; the status alone decides.
        const bool httpAnswer =
            status.isValid() && (error == QNetworkReply::NoError || (error >= 201 && error <= 499));
        // A 204 is accepted and a 404 is not. A 200 whose transfer then broke off carries a
        // connection error below 201, so it is refused as well and sent again later.
        if (done) done(httpAnswer && code >= 200 && code <= 299);
    });
}

}  // namespace vireko
