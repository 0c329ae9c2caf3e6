// The telemetry ledger: milestones, daily counts, and the file that carries them across restarts.
#include "core/model/Log.h"
#include "core/telemetry/TelemetryLedger.h"
#include "tests/core/telemetry/TelemetryCases.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

ShelfItem item(ShelfItemKind kind, SourceSet sources, std::optional<QString> captureID = std::nullopt)
{
    ShelfItem item;
    item.id = u"id"_s;
    item.kind = kind;
    item.sourceKinds = std::move(sources);
    item.captureID = std::move(captureID);
    item.title = u"secret-plan.png"_s;
    item.fileURL = QUrl::fromLocalFile(u"/home/someone/private/secret-plan.png"_s);
    return item;
}

Date utc(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
}

}  // namespace

class TelemetryLedgerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Log::setSink({}); }

    void arrivalsMarkTheFirstOfEach()
    {
        TelemetryLedger ledger;
        ledger.arrived({});
        QCOMPARE(ledger, TelemetryLedger());

        ledger.arrived({item(ShelfItemKind::image, {Source::scratchpad}),
                        item(ShelfItemKind::image, {Source::chrome}),
                        item(ShelfItemKind::pdf, {Source::chrome})});
        QCOMPARE(ledger.captured, 3);
        QCOMPARE(ledger.reached, (QMap<QString, QString>{{u"first_artifact_detected"_s, u"image"_s},
                                                         {u"first_screenshot_detected"_s, u"image"_s}}));

        ledger.arrived(
            {item(ShelfItemKind::html, {Source::transcript}), item(ShelfItemKind::pdf, {Source::chrome})});
        QCOMPARE(ledger.captured, 5);
        QCOMPARE(ledger.reached.value(u"first_artifact_detected"_s), u"image"_s);
        QCOMPARE(ledger.reached.value(u"first_screenshot_detected"_s), u"image"_s);
    }

    void whatCountsAsWhat_data()
    {
        QTest::addColumn<SourceSet>("sources");
        QTest::addColumn<bool>("captured");
        QTest::addColumn<QString>("milestone");
        QTest::newRow("capture id from the scratchpad")
            << SourceSet{Source::scratchpad} << true << u"first_screenshot_detected"_s;
        QTest::newRow("browser and transcript")
            << SourceSet{Source::chrome, Source::transcript} << false << u"first_screenshot_detected"_s;
        QTest::newRow("watched folder only") << SourceSet{Source::folder} << false << QString();
        QTest::newRow("no source") << SourceSet{} << false << QString();
        QTest::newRow("folder and transcript")
            << SourceSet{Source::folder, Source::transcript} << false << u"first_artifact_detected"_s;
    }
    void whatCountsAsWhat()
    {
        QFETCH(SourceSet, sources);
        QFETCH(bool, captured);
        QFETCH(QString, milestone);
        TelemetryLedger ledger;
        ledger.arrived(
            {item(ShelfItemKind::video, sources, captured ? std::optional(u"cap-1"_s) : std::nullopt)});
        QCOMPARE(ledger.captured, 1);
        QCOMPARE(ledger.reached.keys(), milestone.isEmpty() ? QStringList{} : QStringList{milestone});
    }

    void reachOnlyMilestones()
    {
        TelemetryLedger ledger;
        ledger.reach(TelemetryEvent::appLaunched, ShelfItemKind::image);
        ledger.reach(TelemetryEvent::itemsCaptured, std::nullopt);
        QCOMPARE(ledger, TelemetryLedger());

        ledger.reach(TelemetryEvent::firstItemViewed, std::nullopt);
        ledger.viewed(item(ShelfItemKind::pdf, {Source::scratchpad}));
        QCOMPARE(ledger.reached, (QMap<QString, QString>{{u"first_item_viewed"_s, QString()}}));
        QCOMPARE(ledger.unsent(), QList<TelemetryRequest>{TelemetryRequest(TelemetryEvent::firstItemViewed)});
    }

    void unsentInEventOrder()
    {
        TelemetryLedger ledger;
        ledger.viewed(item(ShelfItemKind::audio, {}));
        ledger.reach(TelemetryEvent::firstScreenshotDetected, ShelfItemKind::image);
        ledger.reach(TelemetryEvent::firstArtifactDetected, ShelfItemKind::html);
        ledger.reached.insert(u"items_captured"_s, u"image"_s);  // a key naming no milestone is ignored
        ledger.confirm(TelemetryEvent::firstScreenshotDetected);
        QCOMPARE(ledger.unsent(),
                 (QList<TelemetryRequest>{
                     TelemetryRequest(TelemetryEvent::firstArtifactDetected, ShelfItemKind::html),
                     TelemetryRequest(TelemetryEvent::firstItemViewed, ShelfItemKind::audio)}));

        ledger.reached[u"first_artifact_detected"_s] = u"hologram"_s;  // a kind no longer known
        QCOMPARE(ledger.unsent().first(), TelemetryRequest(TelemetryEvent::firstArtifactDetected));

        ledger.confirm(TelemetryEvent::firstArtifactDetected);
        ledger.confirm(TelemetryEvent::firstItemViewed);
        QCOMPARE(ledger.unsent(), QList<TelemetryRequest>{});
    }

    void summary()
    {
        const QString day = u"2025-03-07"_s;
        TelemetryLedger ledger;
        QCOMPARE(ledger.summary(day), std::nullopt);
        ledger.captured = 5;
        const TelemetryRequest expected(TelemetryEvent::itemsCaptured, std::nullopt, 5);
        QCOMPARE(ledger.summary(day), expected);
        ledger.summarisedOn = u"2025-03-06"_s;
        QCOMPARE(ledger.summary(day), expected);
        ledger.summarisedOn = day;
        QCOMPARE(ledger.summary(day), std::nullopt);
        ledger.captured = -4;  // as a damaged file could hold
        ledger.summarisedOn.reset();
        QCOMPARE(ledger.summary(day), std::nullopt);
    }

    void confirmSummaryKeepsLaterItems()
    {
        TelemetryLedger ledger;
        ledger.captured = 7;
        ledger.confirmSummary(TelemetryRequest(TelemetryEvent::itemsCaptured, std::nullopt, 5),
                              u"2025-03-07"_s);
        QCOMPARE(ledger.captured, 2);
        QCOMPARE(ledger.summarisedOn, u"2025-03-07"_s);

        ledger.captured = 7;
        ledger.confirmSummary(TelemetryRequest(TelemetryEvent::itemsCaptured, std::nullopt, 9),
                              u"2025-03-08"_s);
        QCOMPARE(ledger.captured, 0);
        QCOMPARE(ledger.summarisedOn, u"2025-03-08"_s);

        ledger.captured = 3;
        ledger.confirmSummary(TelemetryRequest(TelemetryEvent::itemsCaptured), u"2025-03-09"_s);
        QCOMPARE(ledger.captured, 3);

        // Counts at the limits of the stored number neither wrap nor go negative.
        ledger.captured = std::numeric_limits<qint64>::max();
        ledger.arrived({item(ShelfItemKind::file, {})});
        QCOMPARE(ledger.captured, std::numeric_limits<qint64>::max());
        ledger.captured = std::numeric_limits<qint64>::min();
        ledger.confirmSummary(TelemetryRequest(TelemetryEvent::itemsCaptured, std::nullopt, 1), u"d"_s);
        QCOMPARE(ledger.captured, 0);
    }

    void dayIsUtc()
    {
        const Date evening =
            Date::fromDateTime(QDateTime(QDate(2025, 3, 6), QTime(23, 30), QTimeZone(-5 * 3600)));
        QCOMPARE(TelemetryLedger::day(evening), u"2025-03-07"_s);
        QCOMPARE(TelemetryLedger::day(utc(2025, 3, 7, 0, 0) - 0.001), u"2025-03-06"_s);
        QCOMPARE(TelemetryLedger::day(utc(33, 1, 2, 12, 0)), u"0033-01-02"_s);
    }

    void dailyCountsAcrossMidnightAndRestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Vireko/telemetry.json"_s);
        const Date lateEvening = utc(2025, 3, 7, 23, 58);

        TelemetryLedger ledger;
        ledger.arrived(
            {item(ShelfItemKind::image, {Source::scratchpad}), item(ShelfItemKind::pdf, {Source::folder})});
        const QString today = TelemetryLedger::day(lateEvening);
        const auto sent = ledger.summary(today);
        QCOMPARE(sent, TelemetryRequest(TelemetryEvent::itemsCaptured, std::nullopt, 2));
        // One more item arrives while the summary is on its way.
        ledger.arrived({item(ShelfItemKind::html, {Source::transcript})});
        ledger.confirmSummary(*sent, today);
        QVERIFY(ledger.save(path));

        // After a restart just before midnight: nothing more today.
        TelemetryLedger restarted = TelemetryLedger::load(path);
        QCOMPARE(restarted, ledger);
        QCOMPARE(restarted.summary(TelemetryLedger::day(lateEvening + 60)), std::nullopt);
        restarted.arrived({item(ShelfItemKind::html, {Source::transcript})});
        QVERIFY(restarted.save(path));

        // Past midnight the items since the last summary go out, and once only.
        TelemetryLedger nextDay = TelemetryLedger::load(path);
        const QString tomorrow = TelemetryLedger::day(lateEvening + 180);
        QCOMPARE(tomorrow, u"2025-03-08"_s);
        const auto second = nextDay.summary(tomorrow);
        QCOMPARE(second, TelemetryRequest(TelemetryEvent::itemsCaptured, std::nullopt, 2));
        nextDay.confirmSummary(*second, tomorrow);
        QVERIFY(nextDay.save(path));
        QCOMPARE(TelemetryLedger::load(path).summary(tomorrow), std::nullopt);
        QCOMPARE(TelemetryLedger::load(path).captured, 0);
    }

    void milestonesSurviveRestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"telemetry.json"_s);
        TelemetryLedger ledger;
        ledger.arrived(
            {item(ShelfItemKind::image, {Source::chrome}), item(ShelfItemKind::pdf, {Source::scratchpad})});
        ledger.viewed(item(ShelfItemKind::pdf, {}));
        ledger.confirm(TelemetryEvent::firstScreenshotDetected);
        QVERIFY(ledger.save(path));

        TelemetryLedger restarted = TelemetryLedger::load(path);
        QCOMPARE(restarted, ledger);
        QCOMPARE(restarted.unsent(),
                 (QList<TelemetryRequest>{
                     TelemetryRequest(TelemetryEvent::firstArtifactDetected, ShelfItemKind::pdf),
                     TelemetryRequest(TelemetryEvent::firstItemViewed, ShelfItemKind::pdf)}));
        // The file holds kinds and event names only: never a title or a path.
        const QByteArray stored = test::readFile(path);
        QVERIFY(!stored.contains("secret"));
        QVERIFY(!stored.contains("/home"));
    }

    void fileForm()
    {
        TelemetryLedger ledger;
        ledger.reach(TelemetryEvent::firstScreenshotDetected, ShelfItemKind::image);
        ledger.confirm(TelemetryEvent::firstScreenshotDetected);
        ledger.captured = 4;
        QJsonObject object = QJsonDocument::fromJson(ledger.toJson()).object();
        QCOMPARE(object.keys(), (QStringList{u"captured"_s, u"reached"_s, u"sent"_s}));
        QCOMPARE(object.value("captured"_L1).toInteger(), 4);
        QCOMPARE(object.value("reached"_L1).toObject().value("first_screenshot_detected"_L1).toString(),
                 u"image"_s);
        ledger.summarisedOn = u"2025-03-07"_s;
        object = QJsonDocument::fromJson(ledger.toJson()).object();
        QCOMPARE(object.value("summarisedOn"_L1).toString(), u"2025-03-07"_s);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        for (const LedgerCase& c : ledgerCases())
            QTest::newRow(c.name) << c.json << c.reads;
    }
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const auto ledger = TelemetryLedger::fromJson(json);
        QCOMPARE(ledger.has_value(), reads);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"telemetry.json"_s);
        test::writeFile(path, json);
        QCOMPARE(TelemetryLedger::load(path), ledger.value_or(TelemetryLedger{}));
        if (ledger) QCOMPARE(TelemetryLedger::fromJson(ledger->toJson()), ledger);
    }

    void readingFields()
    {
        const auto ledger = TelemetryLedger::fromJson(fullLedger);
        QVERIFY(ledger);
        QCOMPARE(ledger->reached, (QMap<QString, QString>{{u"first_item_viewed"_s, u"pdf"_s}}));
        QCOMPARE(ledger->sent, (std::set<QString>{u"a"_s, u"b"_s}));
        QCOMPARE(ledger->captured, 3);
        QCOMPARE(ledger->summarisedOn, u"2025-03-07"_s);
    }

    void missingFileLoadsEmpty()
    {
        QTemporaryDir dir;
        QCOMPARE(TelemetryLedger::load(dir.filePath(u"nothing/telemetry.json"_s)), TelemetryLedger());
        QCOMPARE(TelemetryLedger::load(dir.path()), TelemetryLedger());  // a folder, not a file
    }

    void saveCreatesTheFolderAndLeavesNoTemporaryFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"a/b/Vireko"_s);
        const QString path = folder + u"/telemetry.json"_s;
        TelemetryLedger ledger;
        ledger.captured = 9;
        QVERIFY(ledger.save(path));
        ledger.captured = 10;
        QVERIFY(ledger.save(path));
        QCOMPARE(TelemetryLedger::load(path).captured, 10);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"telemetry.json"_s});
    }

    void failedSaveKeepsTheFileAndIsLogged()
    {
        QTemporaryDir dir;
        // A folder in the way of the file cannot be replaced by it.
        const QString blocked = dir.filePath(u"telemetry.json"_s);
        QVERIFY(QDir().mkpath(blocked + u"/inside"_s));
        TelemetryLedger ledger;
        QString error;
        QVERIFY(!ledger.save(blocked, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(blocked + u"/inside"_s).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"telemetry.json"_s});

        // A file where the folder should be.
        const QString file = dir.filePath(u"plain"_s);
        test::writeFile(file, "x");
        QStringList lines;
        Log::setSink([&](Log::Category category, Log::Level level, const QString& line) {
            QCOMPARE(category, Log::Category::telemetry);
            QCOMPARE(level, Log::Level::error);
            lines.append(line);
        });
        QVERIFY(!ledger.saveOrLog(file + u"/Vireko/telemetry.json"_s));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(u"Vireko: could not save telemetry.json: "_s), qPrintable(lines[0]));
        QVERIFY(lines[0].size() > 40);
        QVERIFY(!lines[0].contains(dir.path()));
        QCOMPARE(test::readFile(file), QByteArray("x"));
    }
};

VIREKO_TEST(TelemetryLedgerTest)
#include "TelemetryLedgerTest.moc"
