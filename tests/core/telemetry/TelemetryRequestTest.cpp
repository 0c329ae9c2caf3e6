// Telemetry events and the exact bytes of a capture request.
#include "core/telemetry/TelemetryEvent.h"
#include "core/telemetry/TelemetryRequest.h"
#include "tests/core/telemetry/TelemetryCases.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

const QString token = u"phc_K3y/Z+1"_s;
const QString machine = u"0f1e2d3c4b5a69788796a5b4c3d2e1f0"_s.repeated(2);

Date moment(int hour, int minute, int second, int ms = 0, int utcOffsetHours = 0)
{
    return Date::fromDateTime(
        QDateTime(QDate(2025, 3, 7), QTime(hour, minute, second, ms), QTimeZone(utcOffsetHours * 3600)));
}

}  // namespace

class TelemetryRequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void events()
    {
        QStringList raw;
        for (TelemetryEvent event : allTelemetryEvents) {
            raw.append(rawValue(event));
            QCOMPARE(telemetryEventFromRaw(rawValue(event)), event);
        }
        QCOMPARE(raw,
                 (QStringList{u"app_launched"_s, u"first_artifact_detected"_s, u"first_screenshot_detected"_s,
                              u"first_item_viewed"_s, u"items_captured"_s}));
        QCOMPARE(telemetryEventFromRaw(u"App_Launched"_s), std::nullopt);
        QCOMPARE(telemetryEventFromRaw(QString()), std::nullopt);
        QVERIFY(!isMilestone(TelemetryEvent::appLaunched));
        QVERIFY(!isMilestone(TelemetryEvent::itemsCaptured));
        QVERIFY(isMilestone(TelemetryEvent::firstArtifactDetected));
        QVERIFY(isMilestone(TelemetryEvent::firstScreenshotDetected));
        QVERIFY(isMilestone(TelemetryEvent::firstItemViewed));
    }

    void milestoneBytes()
    {
        const TelemetryRequest request(TelemetryEvent::firstItemViewed, ShelfItemKind::pdf);
        // The fraction of a second is dropped, not rounded.
        QCOMPARE(request.body(token, machine, u"1.4.0"_s, u"2.36"_s, moment(9, 15, 2, 999)), milestoneBody);
    }

    void dailyCountBytes()
    {
        const TelemetryRequest request(TelemetryEvent::itemsCaptured, std::nullopt, 12);
        // A moment given five hours behind UTC is written in UTC.
        QCOMPARE(request.body(token, machine, u"1.4.0"_s, u"2.36"_s, moment(4, 15, 2, 0, -5)),
                 dailyCountBody);
    }

    void launchBytes()
    {
        const TelemetryRequest request(TelemetryEvent::appLaunched);
        const QByteArray body = request.body({}, {}, {}, {}, Date(-63113904000.0));
        QCOMPARE(body, launchBody);
        const QJsonObject properties =
            QJsonDocument::fromJson(body).object().value("properties"_L1).toObject();
        QCOMPARE(properties.keys(), (QStringList{u"$geoip_disable"_s, u"$lib"_s, u"$process_person_profile"_s,
                                                 u"app_version"_s, u"macos"_s}));
        QVERIFY(properties.value("$geoip_disable"_L1).isBool());
        QVERIFY(properties.value("$process_person_profile"_L1).isBool());
    }

    void escaping()
    {
        const TelemetryRequest request(TelemetryEvent::itemsCaptured, std::nullopt, 0);
        const QString version = u"\"\\/\n\t\u0001\u00e9\u2028"_s;
        const QByteArray body = request.body(u"t"_s, u"d"_s, version, u"2.36"_s, moment(9, 15, 2));
        QCOMPARE(body, escapedBody);
        // Any JSON reader gets the text back as it was.
        const QJsonObject properties =
            QJsonDocument::fromJson(body).object().value("properties"_L1).toObject();
        QCOMPARE(properties.value("app_version"_L1).toString(), version);
        QCOMPARE(properties.value("count"_L1).toInteger(-1), 0);
    }

    void repeatable()
    {
        const TelemetryRequest request(TelemetryEvent::firstArtifactDetected, ShelfItemKind::image, 3);
        const Date at = moment(9, 0, 0);
        QCOMPARE(request.body(token, machine, u"1"_s, u"2.36"_s, at),
                 request.body(token, machine, u"1"_s, u"2.36"_s, at));
    }

    void unwritableDate()
    {
        const TelemetryRequest request(TelemetryEvent::appLaunched);
        QCOMPARE(request.body(token, machine, u"1"_s, u"2.36"_s, Date(std::nan(""))), QByteArray());
        QCOMPARE(request.body(token, machine, u"1"_s, u"2.36"_s, Date(1e300)), QByteArray());
        QCOMPARE(TelemetryRequest::timestamp(Date(-63113904000.5)), QString());
        QCOMPARE(TelemetryRequest::timestamp(Date(252423993599.9)), u"9999-12-31T23:59:59Z"_s);
        QCOMPARE(TelemetryRequest::timestamp(Date(-0.25)), u"2000-12-31T23:59:59Z"_s);
    }

    void endpoint_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare host") << u"https://eu.capture.example"_s
                                   << u"https://eu.capture.example/i/v0/e/"_s;
        QTest::newRow("host with slash")
            << u"https://eu.capture.example/"_s << u"https://eu.capture.example/i/v0/e/"_s;
        QTest::newRow("host with a path")
            << u"https://capture.example/relay"_s << u"https://capture.example/relay/i/v0/e/"_s;
        QTest::newRow("path with slash")
            << u"https://capture.example/relay/"_s << u"https://capture.example/relay/i/v0/e/"_s;
        QTest::newRow("escaped path kept")
            << u"https://capture.example/a%20b"_s << u"https://capture.example/a%20b/i/v0/e/"_s;
        QTest::newRow("port and query kept")
            << u"https://capture.example:8443/x?k=1"_s << u"https://capture.example:8443/x/i/v0/e/?k=1"_s;
    }
    void endpoint()
    {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        QCOMPARE(TelemetryRequest::endpoint(QUrl(host)).toString(QUrl::FullyEncoded), expected);
    }
};

VIREKO_TEST(TelemetryRequestTest)
#include "TelemetryRequestTest.moc"
