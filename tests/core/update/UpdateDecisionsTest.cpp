// The offer, the signer verdict, the waiting-update reminder and the daily schedule.
#include "core/update/ReleaseIdentity.h"
#include "core/update/SystemVersion.h"
#include "core/update/UpdateFeed.h"
#include "core/update/UpdateReminder.h"
#include "core/update/UpdateSchedule.h"
#include "tests/support/TestRegistry.h"

#include <QRegularExpression>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(vireko::UpdateFeed::Offer)
Q_DECLARE_METATYPE(vireko::ReleaseIdentity::Verdict)
Q_DECLARE_METATYPE(vireko::BundleIdentity)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

using Offer = UpdateFeed::Offer;
using Verdict = ReleaseIdentity::Verdict;

UpdateFeed feed(qint64 build, const QString& minimum)
{
    UpdateFeed feed;
    feed.version = u"1.9"_s;
    feed.build = build;
    feed.minimumSystemVersion = minimum;
    return feed;
}

}  // namespace

class UpdateDecisionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offer_data()
    {
        QTest::addColumn<qint64>("feedBuild");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<qint64>("currentBuild");
        QTest::addColumn<QString>("system");
        QTest::addColumn<std::optional<qint64>>("skipped");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<Offer>("expected");
        const std::optional<qint64> none;
        QTest::newRow("newer") << qint64(53) << u"14.2"_s << qint64(52) << u"14.2.0"_s << none << false
                               << Offer::available;
        QTest::newRow("same build") << qint64(52) << u"14.2"_s << qint64(52) << u"14.2"_s << none << true
                                    << Offer::upToDate;
        QTest::newRow("same build, old system")
            << qint64(52) << u"15"_s << qint64(52) << u"14.1"_s << none << true << Offer::upToDate;
        QTest::newRow("older feed") << qint64(50) << u"1"_s << qint64(52) << u"14"_s << none << true
                                    << Offer::upToDate;
        QTest::newRow("system too old by patch") << qint64(53) << u"14.2"_s << qint64(52) << u"14.1.5"_s
                                                 << none << true << Offer::needsNewerSystem;
        QTest::newRow("system newer major")
            << qint64(53) << u"14.2"_s << qint64(52) << u"15.0.0"_s << none << false << Offer::available;
        QTest::newRow("system newer minor, lower patch")
            << qint64(53) << u"14.2.5"_s << qint64(52) << u"14.3.0"_s << none << false << Offer::available;
        QTest::newRow("system older major, higher minor")
            << qint64(53) << u"15.0"_s << qint64(52) << u"14.9.9"_s << none << false
            << Offer::needsNewerSystem;
        QTest::newRow("unreadable minimum") << qint64(53) << u"2.31.0.1"_s << qint64(52) << u"99.0"_s << none
                                            << true << Offer::needsNewerSystem;
        QTest::newRow("glibc minimum met")
            << qint64(53) << u"2.31"_s << qint64(52) << u"2.36"_s << none << false << Offer::available;
        QTest::newRow("glibc minimum not met")
            << qint64(53) << u"2.38"_s << qint64(52) << u"2.36"_s << none << false << Offer::needsNewerSystem;
        QTest::newRow("skipped, scheduled") << qint64(52) << u"14"_s << qint64(51) << u"14"_s
                                            << std::optional<qint64>(52) << false << Offer::skipped;
        QTest::newRow("skipped, manual") << qint64(52) << u"14"_s << qint64(51) << u"14"_s
                                         << std::optional<qint64>(52) << true << Offer::available;
        QTest::newRow("newer than skipped, scheduled")
            << qint64(53) << u"14"_s << qint64(51) << u"14"_s << std::optional<qint64>(52) << false
            << Offer::available;
        QTest::newRow("newer than skipped, manual") << qint64(53) << u"14"_s << qint64(51) << u"14"_s
                                                    << std::optional<qint64>(52) << true << Offer::available;
        QTest::newRow("skipped but system too old")
            << qint64(52) << u"15"_s << qint64(51) << u"14"_s << std::optional<qint64>(52) << false
            << Offer::needsNewerSystem;
    }
    void offer()
    {
        QFETCH(qint64, feedBuild);
        QFETCH(QString, minimum);
        QFETCH(qint64, currentBuild);
        QFETCH(QString, system);
        QFETCH(std::optional<qint64>, skipped);
        QFETCH(bool, manual);
        QFETCH(Offer, expected);
        const auto parts = UpdateFeed::versionParts(system);
        QVERIFY(parts);
        QCOMPARE(feed(feedBuild, minimum).offer(currentBuild, *parts, skipped, manual), expected);
    }

    void verdict_data()
    {
        QTest::addColumn<BundleIdentity>("running");
        QTest::addColumn<BundleIdentity>("candidate");
        QTest::addColumn<Verdict>("expected");
        const BundleIdentity teamA{u"aa"_s, true};
        const BundleIdentity teamB{u"bb"_s, true};
        const BundleIdentity noTeam{std::nullopt, true};
        QTest::newRow("same team") << teamA << teamA << Verdict::accept;
        QTest::newRow("other team") << teamA << teamB << Verdict::differentTeam;
        QTest::newRow("candidate without team") << teamA << noTeam << Verdict::differentTeam;
        QTest::newRow("running without team") << noTeam << teamB << Verdict::accept;
        QTest::newRow("neither has a team") << noTeam << noTeam << Verdict::accept;
        QTest::newRow("same team, broken signature")
            << teamA << BundleIdentity{u"aa"_s, false} << Verdict::notSigned;
        QTest::newRow("running without team, broken candidate")
            << noTeam << BundleIdentity{std::nullopt, false} << Verdict::notSigned;
        QTest::newRow("running copy broken") << BundleIdentity{u"aa"_s, false} << teamA << Verdict::accept;
        QTest::newRow("case differs") << teamA << BundleIdentity{u"AA"_s, true} << Verdict::differentTeam;
    }
    void verdict()
    {
        QFETCH(BundleIdentity, running);
        QFETCH(BundleIdentity, candidate);
        QFETCH(Verdict, expected);
        QCOMPARE(ReleaseIdentity::verdict(running, candidate), expected);
    }

    void teamIdentifier()
    {
        const QByteArray key(32, '\x07');
        const auto team = BundleIdentity::teamIdentifier(key);
        QVERIFY(team);
        QCOMPARE(team->size(), 64);
        QCOMPARE(*team,
                 QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(BundleIdentity::teamIdentifier(QByteArray(31, '\x07')), std::nullopt);
    }

    void reminderAfterOffer()
    {
        const UpdateFeed offered = feed(57, u"2.31"_s);
        QCOMPARE(UpdateReminder::after(Offer::available, offered), (UpdateReminder{u"1.9"_s, 57}));
        QCOMPARE(UpdateReminder::after(Offer::skipped, offered), std::nullopt);
        QCOMPARE(UpdateReminder::after(Offer::upToDate, offered), std::nullopt);
        QCOMPARE(UpdateReminder::after(Offer::needsNewerSystem, offered), std::nullopt);
    }

    void reminderRestore()
    {
        const std::optional<QString> version = u"1.9"_s;
        QCOMPARE(UpdateReminder::restore(version, 57, 56, std::nullopt), (UpdateReminder{u"1.9"_s, 57}));
        QCOMPARE(UpdateReminder::restore(version, 57, 56, 56), (UpdateReminder{u"1.9"_s, 57}));
        QCOMPARE(UpdateReminder::restore(u""_s, 57, 56, std::nullopt), std::nullopt);
        QCOMPARE(UpdateReminder::restore(std::nullopt, 57, 56, std::nullopt), std::nullopt);
        QCOMPARE(UpdateReminder::restore(version, std::nullopt, 56, std::nullopt), std::nullopt);
        QCOMPARE(UpdateReminder::restore(version, 57, 57, std::nullopt), std::nullopt);
        QCOMPARE(UpdateReminder::restore(version, 57, 58, std::nullopt), std::nullopt);
        QCOMPARE(UpdateReminder::restore(version, 57, 56, 57), std::nullopt);
        QCOMPARE(UpdateReminder::restore(version, 57, 56, 60), std::nullopt);
    }

    void schedule()
    {
        const Date now(760000000.0);
        QVERIFY(UpdateSchedule::isDue(std::nullopt, now, true, true));
        QVERIFY(!UpdateSchedule::isDue(std::nullopt, now, false, true));
        QVERIFY(!UpdateSchedule::isDue(std::nullopt, now, true, false));
        QVERIFY(!UpdateSchedule::isDue(now - 90000, now, false, true));
        QVERIFY(UpdateSchedule::isDue(now - 86400, now, true, true));
        QVERIFY(!UpdateSchedule::isDue(now - 86399.5, now, true, true));
        QVERIFY(!UpdateSchedule::isDue(now + 100000, now, true, true));
    }

    void systemVersion()
    {
        const OperatingSystemVersion running = SystemVersion::current();
        QVERIFY(running.majorVersion >= 2);
        QVERIFY(QRegularExpression(u"^\\d+\\.\\d+$"_s).match(SystemVersion::majorMinor(running)).hasMatch());
        QCOMPARE(SystemVersion::majorMinor(SystemVersion::fromText(u"2.36"_s)), u"2.36"_s);
        QCOMPARE(SystemVersion::majorMinor(SystemVersion::fromText(u"2.39.9000"_s)), u"2.39"_s);
        QCOMPARE(SystemVersion::fromText(u"unknown"_s), OperatingSystemVersion{});
    }
};

VIREKO_TEST(UpdateDecisionsTest)
#include "UpdateDecisionsTest.moc"
