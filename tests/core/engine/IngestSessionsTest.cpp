// Ingest of transcript batches: session sightings and their write interval, titles, prompts and the first
// prompt of a session, and the order in which a batch is applied.
#include "core/engine/Ingest.h"
#include "core/model/Hex.h"
#include "tests/core/engine/IngestFixtures.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(vireko::SessionTitle::Kind)

namespace {

using Outcome = Ingest::Outcome;

// 10:00 on some day, after the rig's launch.
constexpr Date ten{launch.seconds + 36000.0};

std::optional<QString> some(const QString& text)
{
    return text;
}

// A sighting of s1 `seconds` after 10:00.
SessionSighting sighting(double seconds, std::optional<QString> cwd = std::nullopt,
                         std::optional<QString> branch = std::nullopt,
                         std::optional<Date> fileCreated = std::nullopt)
{
    return {u"s1"_s, u"-home-me-proj"_s, std::move(cwd), std::move(branch), ten + seconds, fileCreated};
}

Prompt prompt(const QString& id, const QString& session, double minutes, const QString& text)
{
    return {id, session, ten + minutes * 60.0, text};
}

std::optional<QString> titleField(const Session& session, SessionTitle::Kind kind)
{
    switch (kind) {
        case SessionTitle::Kind::agentName:
            return session.agentName;
        case SessionTitle::Kind::custom:
            return session.customTitle;
        case SessionTitle::Kind::ai:
            return session.aiTitle;
    }
    return std::nullopt;
}

}  // namespace

class IngestSessionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sightings()
    {
        IngestRig rig;
        auto session = [&] { return rig.store->sessions().value(u"s1"_s); };

        rig.ingest->noteSession(sighting(300, u"/home/me/proj"_s, u"main"_s, ten));
        QCOMPARE(session().startedAt, ten);
        QCOMPARE(session().lastActive, ten + 300);
        QCOMPARE(session().slug, some(u"-home-me-proj"_s));
        QCOMPARE(session().cwd, some(u"/home/me/proj"_s));
        QCOMPARE(session().branch, some(u"main"_s));

        // 40 s of activity alone is not written; the tracker still moves.
        qint64 revision = rig.store->revision();
        rig.ingest->noteSession(sighting(340));
        QCOMPARE(rig.store->revision(), revision);
        QCOMPARE(session().lastActive, ten + 300);
        QCOMPARE(rig.ingest->activity.lastActive().at(u"s1"_s), ten + 340);

        // A minute after the stored time it is.
        rig.ingest->noteSession(sighting(360));
        QCOMPARE(session().lastActive, ten + 360);
        QVERIFY(rig.store->revision() > revision);

        // Anything else new is written at once: a branch replaces, an absent folder keeps the stored one.
        revision = rig.store->revision();
        rig.ingest->noteSession(sighting(366, std::nullopt, u"fix"_s));
        QVERIFY(rig.store->revision() > revision);
        QCOMPARE(session().branch, some(u"fix"_s));
        QCOMPARE(session().cwd, some(u"/home/me/proj"_s));
        QCOMPARE(session().lastActive, ten + 366);

        // An earlier creation time of the transcript moves the start back; the slug stays.
        SessionSighting earlier = sighting(372, std::nullopt, std::nullopt, ten - 600);
        earlier.slug = u"other"_s;
        rig.ingest->noteSession(earlier);
        QCOMPARE(session().startedAt, ten - 600);
        QCOMPARE(session().slug, some(u"-home-me-proj"_s));

        // A sighting older than the stored one never moves lastActive back.
        rig.ingest->noteSession(sighting(60, u"/elsewhere"_s));
        QCOMPARE(session().lastActive, ten + 372);
        QCOMPARE(session().cwd, some(u"/elsewhere"_s));
    }

    void titles_data()
    {
        QTest::addColumn<SessionTitle::Kind>("kind");
        QTest::newRow("agent name") << SessionTitle::Kind::agentName;
        QTest::newRow("custom title") << SessionTitle::Kind::custom;
        QTest::newRow("generated title") << SessionTitle::Kind::ai;
    }

    void titles()
    {
        QFETCH(SessionTitle::Kind, kind);
        IngestRig rig;
        rig.ingest->noteSession(sighting(0));
        for (SessionTitle::Kind each : SessionTitle::allKinds)
            rig.ingest->noteTitle({u"s1"_s, each, SessionTitle::rawValue(each), u"slug"_s}, ten);
        auto session = [&] { return rig.store->sessions().value(u"s1"_s); };

        rig.ingest->noteTitle({u"s1"_s, kind, u"  Release plan \n"_s, u"other-slug"_s}, ten);
        QCOMPARE(titleField(session(), kind), some(u"Release plan"_s));
        QCOMPARE(session().slug, some(u"-home-me-proj"_s));

        const qint64 revision = rig.store->revision();
        rig.ingest->noteTitle({u"s1"_s, kind, u"Release plan"_s, std::nullopt}, ten);
        QCOMPARE(rig.store->revision(), revision);

        // A blank title clears its own field and no other.
        rig.ingest->noteTitle({u"s1"_s, kind, u" \t \n"_s, std::nullopt}, ten);
        for (SessionTitle::Kind each : SessionTitle::allKinds)
            QCOMPARE(titleField(session(), each),
                     each == kind ? std::nullopt : some(SessionTitle::rawValue(each)));
        QCOMPARE(session().lastActive, ten);
        // Titles are no activity.
        QCOMPARE(rig.ingest->activity.lastActive().at(u"s1"_s), ten);
    }

    void titleForUnknownSession()
    {
        IngestRig rig;
        rig.now = ten + 999;
        rig.ingest->noteTitle({u"new1"_s, SessionTitle::Kind::ai, u"Fix the build"_s, u"-p"_s}, ten);
        Session expected(u"new1"_s, u"-p"_s, std::nullopt, std::nullopt, ten, ten);
        expected.aiTitle = u"Fix the build"_s;
        QCOMPARE(rig.store->sessions().value(u"new1"_s), expected);

        rig.ingest->noteTitle({u"new2"_s, SessionTitle::Kind::custom, u"  "_s, std::nullopt}, std::nullopt);
        QCOMPARE(rig.store->sessions().value(u"new2"_s),
                 Session(u"new2"_s, std::nullopt, std::nullopt, std::nullopt, rig.now, rig.now));
        QVERIFY(rig.ingest->activity.lastActive().empty());
    }

    void firstPromptIsTheEarliest()
    {
        IngestRig rig;
        TranscriptBatch batch;
        batch.sessions = {sighting(0)};
        batch.prompts = {prompt(u"p2"_s, u"s1"_s, 2, u"second"_s), prompt(u"p1"_s, u"s1"_s, 1, u"first"_s),
                         prompt(u"px"_s, u"unknown"_s, 1, u"elsewhere"_s)};
        QVERIFY(rig.ingest->apply(batch).isEmpty());
        auto session = [&] { return rig.store->sessions().value(u"s1"_s); };
        QCOMPARE(session().firstPrompt, some(u"first"_s));
        QCOMPARE(session().firstPromptAt, std::optional<Date>(ten + 60));
        QCOMPARE(rig.store->prompts().keys(), (QStringList{u"p1"_s, u"p2"_s, u"px"_s}));
        QVERIFY(!rig.store->sessions().contains(u"unknown"_s));

        TranscriptBatch later;
        later.prompts = {prompt(u"p3"_s, u"s1"_s, 3, u"third"_s),
                         prompt(u"p0"_s, u"s1"_s, 1, u"same time"_s)};
        rig.ingest->apply(later);
        QCOMPARE(session().firstPrompt, some(u"first"_s));
        QCOMPARE(session().firstPromptAt, std::optional<Date>(ten + 60));
    }

    void backfillFirstPrompts()
    {
        IngestRig rig;
        // Prompts that came before their sessions were known.
        TranscriptBatch prompts;
        prompts.prompts = {
            prompt(u"a2"_s, u"s1"_s, 5, u"later"_s), prompt(u"a1"_s, u"s1"_s, 3, u"earliest"_s),
            prompt(u"b1"_s, u"s2"_s, 10, u"known first"_s), prompt(u"c1"_s, u"s3"_s, 1, u"no session"_s)};
        rig.ingest->apply(prompts);
        rig.ingest->noteSession(sighting(0));
        SessionSighting second = sighting(0);
        second.id = u"s2"_s;
        rig.ingest->noteSession(second);
        TranscriptBatch named;
        named.prompts = {prompt(u"b1"_s, u"s2"_s, 10, u"known first"_s)};
        rig.ingest->apply(named);
        // An earlier prompt of s2 stored without touching the session.
        rig.store->upsert(prompt(u"b0"_s, u"s2"_s, 2, u"earlier but late"_s));

        rig.ingest->backfillFirstPrompts();
        QCOMPARE(rig.store->sessions().value(u"s1"_s).firstPrompt, some(u"earliest"_s));
        QCOMPARE(rig.store->sessions().value(u"s1"_s).firstPromptAt, std::optional<Date>(ten + 180));
        QCOMPARE(rig.store->sessions().value(u"s2"_s).firstPrompt, some(u"known first"_s));
        QVERIFY(!rig.store->sessions().contains(u"s3"_s));
    }

    void batchOrder()
    {
        IngestRig rig;
        const QString project = rig.folder(u"proj"_s);
        const QByteArray inside = jpegBytes(70);
        const QString insidePath = rig.write(u"proj/diagram.jpg"_s, inside);
        const QByteArray shot = jpegBytes(71);

        TranscriptBatch batch;
        batch.fileCreated = ten - 60;
        SessionSighting seen = sighting(0, project);
        seen.fileCreated = ten - 60;
        batch.sessions = {seen};
        batch.titles = {{u"s1"_s, SessionTitle::Kind::custom, u"Work"_s, u"-home-me-proj"_s}};
        batch.prompts = {prompt(u"p1"_s, u"s1"_s, 0.5, u"draw it"_s)};
        // The sighting comes first, so the session's folder already keeps out the file read inside it.
        Candidate read = bytesCandidate(inside, u"jpg"_s, ten + 40);
        read.readPath = insidePath;
        Candidate image = base64Candidate(shot, u"jpg"_s, ten + 45, u"toolu_9#0"_s);
        image.promptID = u"p1"_s;
        batch.candidates = {read, image, image};

        const QString id = Hex::sha256(shot) + u'~' + Hex::sha256("toolu_9#0").left(16);
        QCOMPARE(rig.ingest->apply(batch),
                 (QList<Outcome>{Outcome::rejected(u"inside the session's project folder"_s),
                                 Outcome::added(id), Outcome::merged(id)}));
        const Session session = rig.store->sessions().value(u"s1"_s);
        QCOMPARE(session.startedAt, ten - 60);
        QCOMPARE(session.customTitle, some(u"Work"_s));
        QCOMPARE(session.firstPrompt, some(u"draw it"_s));
        QCOMPARE(session.lastActive, ten + 45);
        QCOMPARE(rig.item(id).promptID, some(u"p1"_s));
    }
};

VIREKO_TEST(IngestSessionsTest)
#include "IngestSessionsTest.moc"
