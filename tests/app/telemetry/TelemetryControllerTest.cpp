// Usage sharing against a stand-in capture endpoint: exactly the consented events go out, each at most once
// at a time, failures are retried at the next flush, and no body ever carries a path, title or prompt.
#include "app/telemetry/TelemetryController.h"
#include "app/telemetry/TelemetryText.h"
#include "tests/app/telemetry/CaptureServer.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// Ends up in every launch body as distinct_id. bodiesCarryNothingPrivate searches bodies for
// "ada", which hex digits can spell, so a replacement value must not contain it.
const QString machine = u"0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0"_s;
// 2026-06-01 09:15:02 UTC.
const Date noon = Date::fromUnix(1780305302);

// Members are destroyed in reverse order, so the controller goes first, while the network manager
// it points to, the server and the folder of its ledger still exist. Keep controller last.
struct Scene {
    QTemporaryDir dir;
    CaptureServer server;
    QNetworkAccessManager network;
    std::unique_ptr<TelemetryController> controller;

    explicit Scene(bool configured = true, const QString& token = u"phc_K3y"_s)
    {
        // Requests must reach the loopback server directly, even where a proxy is set for the
        // application.
        network.setProxy(QNetworkProxy::NoProxy);
        TelemetryConfig config;
        // Built memberwise: the https rule of the information dictionary would refuse the local host.
        if (configured) {
            config.host = server.host();
            config.token = token;
        }
        TelemetryController::Host host;
        host.distinctID = machine;
        host.systemVersion = u"2.36"_s;
        // A fixed clock makes the timestamp in the launch body and the ledger's day, 2026-06-01,
        // exact values to compare with.
        host.now = [] { return noon; };
        host.network = &network;
        controller = std::make_unique<TelemetryController>(config, dir.path(), u"1.4.0"_s, host);
    }

    QByteArray ledgerFile() const
    {
        return QFile::exists(controller->ledgerPath()) ? readFile(controller->ledgerPath()) : QByteArray();
    }
};

// An item full of things that must never leave the machine.
ShelfItem privateItem(Source source, const QString& name)
{
    // The name goes into the id, file URL and title, so different names give different items. Only
    // a chrome item gets a captureID.
    ShelfItem item;
    item.id = u"id-"_s + name;
    item.kind = ShelfItemKind::image;
    item.fileURL = QUrl::fromLocalFile(u"/home/ada/secret-project/"_s + name);
    item.sourcePath = u"/home/ada/.claude/projects/secret-project/session.jsonl"_s;
    item.title = u"Prompt: redesign the secret login page "_s + name;
    item.sessionID = u"session-secret"_s;
    item.promptID = u"prompt-secret"_s;
    item.sourceKinds = {source};
    item.createdAt = noon;
    if (source == Source::chrome) item.captureID = u"capture-secret"_s;
    return item;
}

}  // namespace

// Server and controller share one thread: a post is recorded and its answer handled only while
// QTRY_ macros or qWait run the event loop. A check placed straight after a call therefore sees
// the state before any answer. Cases that need a controller build their own Scene, so no ledger or
// post carries over between them.
class TelemetryControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchBodyIsExact()
    {
        Scene s;
        s.controller->setEnabled(true);
        QTRY_COMPARE(s.server.posts().size(), 1);
        // This reference points into the server's own list, and a further post may move the
        // elements. It is read only before the event loop runs again.
        const CaptureServer::Post& post = s.server.posts().first();
        QCOMPARE(post.path, QByteArray("/i/v0/e/"));
        // The comparison is byte for byte, so spacing and key order count too. The keys stand in
        // sorted order, which is how QJsonObject writes them.
        QCOMPARE(post.body,
                 QByteArray(R"({"api_key":"phc_K3y","distinct_id":")" + machine.toLatin1() +
                            R"(","event":"app_launched","properties":{"$geoip_disable":true,"$lib":"vireko",)"
                            R"("$process_person_profile":false,"app_version":"1.4.0","macos":"2.36"},)"
                            R"("timestamp":"2026-06-01T09:15:02Z"})"));
        QCOMPARE(post.headers.value("user-agent"), QByteArray("Vireko/1.4.0"));
        QCOMPARE(post.headers.value("accept-language"), QByteArray("en"));
        QCOMPARE(post.headers.value("content-type"), QByteArray("application/json"));
        QVERIFY(s.controller->timerRunning());
        s.controller->setEnabled(true);  // a second call changes nothing
        // Nothing can be polled for when no post is expected, so the loop runs for 50 ms to give a
        // stray one time to arrive.
        QTest::qWait(50);
        QCOMPARE(s.server.posts().size(), 1);
    }

    void unconfiguredSendsNothing_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("token");
        // With configured false the Scene leaves the config at its defaults and ignores the token.
        // The second row has a valid host, so there the empty token alone must keep sharing off.
        QTest::newRow("no keys") << false << QString();
        QTest::newRow("blank token") << true << QString();
    }
    void unconfiguredSendsNothing()
    {
        QFETCH(bool, configured);
        QFETCH(QString, token);
        Scene s(configured, token);
        s.controller->setEnabled(true);
        s.controller->arrived({privateItem(Source::scratchpad, u"a.png"_s)});
        QTest::qWait(50);
        QVERIFY(!s.controller->enabled());
        QVERIFY(!s.controller->timerRunning());
        // Counting connections is stricter than counting posts: a connection that never completes
        // a request would show up here as well.
        QCOMPARE(s.server.connections(), 0);
        QVERIFY(!QFile::exists(s.controller->ledgerPath()));
    }

    void configFromTheInformationDictionary()
    {
        // An http host is dropped while the key is still read, with " k " trimmed to "k". The
        // second config keeps its https host and base path, with /i/v0/e/ appended to it, but a
        // key of mere whitespace leaves it unconfigured.
        const TelemetryConfig plain = TelemetryConfig::from(InfoDictionary(QJsonObject{
            {u"VirekoTelemetryHost"_s, u"http://capture.example"_s}, {u"VirekoTelemetryKey"_s, u" k "_s}}));
        QVERIFY(!plain.host);
        QCOMPARE(plain.token, u"k"_s);
        const TelemetryConfig good = TelemetryConfig::from(
            InfoDictionary(QJsonObject{{u"VirekoTelemetryHost"_s, u"https://capture.example/base"_s},
                                       {u"VirekoTelemetryKey"_s, u"\n\t"_s}}));
        QCOMPARE(good.endpoint(), QUrl(u"https://capture.example/base/i/v0/e/"_s));
        QVERIFY(!good.isConfigured());
    }

    void failedMilestoneIsPostedAgainAndAcceptedOneIsSaved()
    {
        Scene s;
        s.server.answer("first_artifact_detected", 404);
        s.controller->setEnabled(true);
        s.controller->arrived({privateItem(Source::scratchpad, u"a.png"_s)});
        QTRY_VERIFY(s.server.events().contains("first_artifact_detected"));
        QTRY_VERIFY(s.server.events().contains("items_captured"));
        // The server records a post before it answers, so seeing the event does not mean the
        // controller has seen the 404. The wait lets that answer come in before the ledger is
        // checked.
        QTest::qWait(50);
        QVERIFY(!s.controller->ledger().sent.count(u"first_artifact_detected"_s));

        s.server.answer("first_artifact_detected", 204);
        s.controller->flush();
        QTRY_COMPARE(s.server.events().count("first_artifact_detected"), 2);
        QTRY_VERIFY(s.controller->ledger().sent.count(u"first_artifact_detected"_s));
        // Reads the file back from disk, since a milestone marked only in memory would be sent
        // again after a restart.
        const auto stored = TelemetryLedger::fromJson(s.ledgerFile());
        QVERIFY(stored);
        QVERIFY(stored->sent.count(u"first_artifact_detected"_s));
        QCOMPARE(stored->summarisedOn, u"2026-06-01"_s);  // the day's count was accepted too
        // Both events are settled by now, so this flush must add nothing: the milestone stays at
        // two posts, one refused and one accepted, and the day's count at one.
        s.controller->flush();
        QTest::qWait(50);
        QCOMPARE(s.server.events().count("first_artifact_detected"), 2);
        QCOMPARE(s.server.events().count("items_captured"), 1);
    }

    void oneRequestPerEventAtATime()
    {
        Scene s;
        // Status 0 keeps both requests open, so the second arrival and the flush come while they
        // are still unanswered. The three posts expected are the launch, the screenshot milestone
        // and the day's count.
        s.server.answer("first_screenshot_detected", 0);
        s.server.answer("items_captured", 0);
        s.controller->setEnabled(true);
        s.controller->arrived({privateItem(Source::chrome, u"a.png"_s)});
        s.controller->arrived({privateItem(Source::chrome, u"b.png"_s)});
        s.controller->flush();
        QTRY_COMPARE(s.server.posts().size(), 3);
        QTest::qWait(100);
        QCOMPARE(s.server.events().count("first_screenshot_detected"), 1);
        QCOMPARE(s.server.events().count("items_captured"), 1);
        s.server.release(200);
        QTRY_VERIFY(s.controller->ledger().sent.count(u"first_screenshot_detected"_s));
    }

    void resultForAnEarlierLedgerMarksNothing()
    {
        Scene s;
        s.server.answer("first_item_viewed", 0);
        s.controller->setEnabled(true);
        s.controller->viewed(privateItem(Source::scratchpad, u"a.png"_s));
        QTRY_VERIFY(s.server.events().contains("first_item_viewed"));
        s.controller->setEnabled(false);
        QVERIFY(!QFile::exists(s.controller->ledgerPath()));
        s.controller->setEnabled(true);
        s.controller->viewed(privateItem(Source::scratchpad, u"b.png"_s));
        // Released only after the second view, so the late 200 arrives when the new ledger already
        // has the same milestone waiting. Marking by event name alone would wrongly settle it.
        s.server.release(200);
        QTest::qWait(150);
        // The accepted post was made for the forgotten ledger; the new one still has its milestone to send.
        QVERIFY(!s.controller->ledger().sent.count(u"first_item_viewed"_s));
        QVERIFY(s.controller->ledger().reached.contains(u"first_item_viewed"_s));
        QCOMPARE(s.server.events().count("app_launched"), 1);  // once per process
        // Must come before the flush, or the new post would be held like the first and never be
        // marked as sent.
        s.server.answer("first_item_viewed", 200);
        s.controller->flush();
        QTRY_VERIFY(s.controller->ledger().sent.count(u"first_item_viewed"_s));
    }

    void summaryAcceptedForAnEarlierLedgerIsDropped()
    {
        Scene s;
        s.server.answer("items_captured", 0);
        s.controller->setEnabled(true);
        s.controller->arrived({privateItem(Source::scratchpad, u"a.png"_s)});
        QTRY_VERIFY(s.server.events().contains("items_captured"));
        // Sharing off and on again while the day's count is on its way: a new ledger counts the next item.
        s.controller->setEnabled(false);
        s.controller->setEnabled(true);
        s.controller->arrived({privateItem(Source::scratchpad, u"b.png"_s)});
        // A count carried over from the old ledger would make this 2.
        QCOMPARE(s.controller->ledger().captured, qint64(1));
        s.server.answer("items_captured", 200);
        s.server.release(200);
        // The answer to the old count settles nothing: the new ledger still sends its own count of one.
        QTRY_VERIFY((s.controller->flush(), s.server.events().count("items_captured") == 2));
        // Each match overwrites the last, so this ends up as the body of the second count, the one
        // sent for the new ledger.
        QByteArray lastCount;
        for (const CaptureServer::Post& post : s.server.posts())
            if (post.event == "items_captured") lastCount = post.body;
        QVERIFY(lastCount.contains("\"count\":1"));
        QTRY_COMPARE(s.controller->ledger().summarisedOn, std::optional<QString>(u"2026-06-01"_s));
        // The accepted count is taken off again, from 1 back to 0, so the same item is not
        // reported twice.
        QCOMPARE(s.controller->ledger().captured, qint64(0));
    }

    void offForgetsTheLedgerAndIgnoresItems()
    {
        Scene s;
        s.controller->setEnabled(true);
        s.controller->arrived({privateItem(Source::scratchpad, u"a.png"_s)});
        QTRY_VERIFY(QFile::exists(s.controller->ledgerPath()));
        QTRY_COMPARE(s.server.posts().size(), 3);  // launch, first artifact, the day's count
        s.controller->setEnabled(false);
        QVERIFY(!QFile::exists(s.controller->ledgerPath()));
        QVERIFY(!s.controller->timerRunning());
        // Taken once all three expected posts are in; a late one would otherwise look like a post
        // made after sharing was turned off.
        const int posts = s.server.posts().size();
        s.controller->arrived({privateItem(Source::scratchpad, u"b.png"_s)});
        s.controller->viewed(privateItem(Source::scratchpad, u"b.png"_s));
        QTest::qWait(50);
        QVERIFY(!QFile::exists(s.controller->ledgerPath()));
        QCOMPARE(s.server.posts().size(), posts);
        s.controller->arrived({});
    }

    void bodiesCarryNothingPrivate()
    {
        Scene s;
        s.controller->setEnabled(true);
        std::vector<ShelfItem> items;
        for (const Source source : {Source::scratchpad, Source::transcript, Source::chrome, Source::folder})
            items.push_back(privateItem(source, u"shot-"_s + QString::number(int(source)) + u".png"_s));
        s.controller->arrived(items);
        s.controller->viewed(items.front());
        // Launch, first artifact, first screenshot, first view and the day's count make five; the
        // transcript and folder items add no post of their own.
        QTRY_COMPARE(s.server.posts().size(), 5);
        for (const CaptureServer::Post& post : s.server.posts()) {
            // The words match parts of privateItem's fields, and "/" catches any path at all. The
            // hyphen in "capture-" matters: the event name items_captured would match without it.
            for (const char* secret : {"secret", "home", "ada", ".png", "session", "prompt", "capture-", "/"})
                QVERIFY2(!post.body.contains(secret), post.body.constData());
        }
    }

    void consentTexts()
    {
        // The detail text shows the address without its scheme, as plain text, while the caption
        // puts the full URL into a link.
        const QUrl page(u"https://vireko.example/privacy"_s);
        QCOMPARE(TelemetryText::detail(page),
                 u"Counts a few milestones, like your first artifact or preview, and how many items arrive "
                 u"each day. "
                 u"Never prompts, file names or images. Details at vireko.example/privacy."_s);
        QCOMPARE(TelemetryText::caption(page),
                 u"Counts a few milestones, never prompts, files or images. "
                 u"<a href=\"https://vireko.example/privacy\">Details</a>"_s);
    }
};

VIREKO_TEST(TelemetryControllerTest)
#include "TelemetryControllerTest.moc"
