// The update feed: acceptance rules, history cleaning, the address rule and the archive check.
#include "core/model/Hex.h"
#include "core/update/UpdateFeed.h"
#include "tests/core/update/FeedCases.h"
#include "tests/support/TestRegistry.h"

#include <sodium.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

using Release = UpdateFeed::Release;
using WireRelease = UpdateFeed::WireRelease;
using WireGroup = UpdateFeed::WireGroup;

QStringList numbered(const QString& prefix, int count)
{
    QStringList notes;
    for (int i = 1; i <= count; ++i)
        notes.append(prefix + QString::number(i));
    return notes;
}

WireRelease wire(qint64 build, std::optional<QStringList> notes = QStringList{u"note"_s})
{
    WireRelease release;
    release.version = u"1."_s + QString::number(build);
    release.build = build;
    release.notes = std::move(notes);
    return release;
}

struct KeyPair {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    KeyPair()
    {
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }

    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

QByteArray sampleArchive()
{
    QByteArray zip("PK\x03\x04", 4);
    for (int i = 0; i < 5000; ++i)
        zip.append(static_cast<char>((i * 37) & 0xff));
    return zip;
}

// A feed for `zip` signed with `keys`, read back through the parser as the updater would.
UpdateFeed signedFeed(const QByteArray& zip, const KeyPair& keys)
{
    const QJsonObject object{
        {u"version"_s, u"1.4.0"_s},
        {u"build"_s, 57},
        {u"minimumSystemVersion"_s, u"2.31"_s},
        {u"url"_s, u"https://updates.vireko.example/Vireko-57.zip"_s},
        {u"sha256"_s, Hex::sha256(zip).toUpper()},
        {u"signature"_s, QString::fromLatin1(keys.sign(zip).toBase64())},
    };
    auto feed = UpdateFeed::parse(QJsonDocument(object).toJson(), false);
    if (!feed) qFatal("the signed feed does not parse");
    return *feed;
}

}  // namespace

class UpdateFeedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void acceptance_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("allowInsecureLocal");
        QTest::addColumn<bool>("accepted");
        for (const FeedCase& c : feedCases())
            QTest::newRow(c.name) << c.document << c.allowInsecureLocal << c.accepted;
    }
    void acceptance()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, allowInsecureLocal);
        QFETCH(bool, accepted);
        QCOMPARE(UpdateFeed::parse(document, allowInsecureLocal).has_value(), accepted);
    }

    void storedValues()
    {
        auto document = QJsonDocument::fromJson(goodFeedDocument()).object();
        document.insert(u"version"_s, u" "_s);
        document.insert(u"minimumSystemVersion"_s, u"14"_s);
        document.insert(u"url"_s, u"\n https://updates.vireko.example/a.zip\t"_s);
        document.insert(u"sha256"_s, u"ABCDEF0123456789"_s.repeated(4));
        document.insert(u"changelogURL"_s, u"http://vireko.example/changelog"_s);
        const auto feed = UpdateFeed::parse(QJsonDocument(document).toJson(), false);
        QVERIFY(feed);
        QCOMPARE(feed->version, u" "_s);
        QCOMPARE(feed->build, 57);
        QCOMPARE(feed->minimumSystemVersion, u"14"_s);
        QCOMPARE(feed->url, QUrl(u"https://updates.vireko.example/a.zip"_s));
        QCOMPARE(feed->sha256, u"abcdef0123456789"_s.repeated(4));
        QCOMPARE(feed->signature, QByteArray(64, '\x5a'));
        QVERIFY(!feed->changelogURL);
        QCOMPARE(feed->releases.size(), 1);

        document.insert(u"changelogURL"_s, u"http://localhost:8080/changelog"_s);
        QVERIFY(!UpdateFeed::parse(QJsonDocument(document).toJson(), false)->changelogURL);
        const auto local = UpdateFeed::parse(QJsonDocument(document).toJson(), true);
        QCOMPARE(local->changelogURL, QUrl(u"http://localhost:8080/changelog"_s));
    }

    void releaseURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowInsecureLocal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https") << u"https://vireko.example/feed.json"_s << false
                               << u"https://vireko.example/feed.json"_s;
        QTest::newRow("trimmed") << u"\u00a0https://vireko.example\r\n"_s << false
                                 << u"https://vireko.example"_s;
        QTest::newRow("http localhost") << u"http://localhost:9/f"_s << true << u"http://localhost:9/f"_s;
        QTest::newRow("http ::1") << u"http://[::1]/f"_s << true << u"http://[::1]/f"_s;
        QTest::newRow("http loopback, flag off") << u"http://127.0.0.1/f"_s << false << QString();
        QTest::newRow("http other host") << u"http://vireko.example/f"_s << true << QString();
        QTest::newRow("http host containing localhost")
            << u"http://localhost.vireko.example/f"_s << true << QString();
        QTest::newRow("http user named localhost")
            << u"http://localhost@vireko.example/f"_s << true << QString();
        QTest::newRow("http upper-case scheme") << u"HTTP://localhost/f"_s << true << QString();
        QTest::newRow("no host") << u"https:/feed.json"_s << false << QString();
        QTest::newRow("opaque") << u"https:vireko.example"_s << false << QString();
        QTest::newRow("relative") << u"//vireko.example/f"_s << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("bad port") << u"https://vireko.example:99999/"_s << false << QString();
    }
    void releaseURL()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowInsecureLocal);
        QFETCH(QString, expected);
        const auto url = UpdateFeed::releaseURL(text, allowInsecureLocal);
        QCOMPARE(url.has_value(), !expected.isEmpty());
        if (url) QCOMPARE(*url, QUrl(expected));
    }

    void versionParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("major");
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<qint64>("patch");
        QTest::newRow("14") << u"14"_s << true << qint64(14) << qint64(0) << qint64(0);
        QTest::newRow("14.2") << u"14.2"_s << true << qint64(14) << qint64(2) << qint64(0);
        QTest::newRow("14.2.1") << u"14.2.1"_s << true << qint64(14) << qint64(2) << qint64(1);
        QTest::newRow("glibc") << u"2.36"_s << true << qint64(2) << qint64(36) << qint64(0);
        QTest::newRow("plus sign") << u"+2.36"_s << true << qint64(2) << qint64(36) << qint64(0);
        QTest::newRow("minus zero") << u"-0"_s << true << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("four parts") << u"1.2.3.4"_s << false << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("sign only") << u"+"_s << false << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("blank") << u" 2"_s << false << qint64(0) << qint64(0) << qint64(0);
    }
    void versionParts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto parts = UpdateFeed::versionParts(text);
        QCOMPARE(parts.has_value(), valid);
        if (!parts) return;
        QFETCH(qint64, major);
        QFETCH(qint64, minor);
        QFETCH(qint64, patch);
        QCOMPARE(parts->majorVersion, major);
        QCOMPARE(parts->minorVersion, minor);
        QCOMPARE(parts->patchVersion, patch);
    }

    void releaseCleaning()
    {
        // Blank notes vanish, the rest are trimmed of blanks and line breaks.
        auto cleaned =
            UpdateFeed::releaseFrom(wire(3, QStringList{u" \n Faster previews\t"_s, u"  "_s, u""_s}));
        QVERIFY(cleaned);
        QCOMPARE(cleaned->notes, QStringList{u"Faster previews"_s});

        // A release must have its own notes, a version and a positive build.
        QVERIFY(!UpdateFeed::releaseFrom(wire(3, QStringList{u" "_s, u"\n"_s})));
        QVERIFY(!UpdateFeed::releaseFrom(wire(3, std::nullopt)));
        QVERIFY(!UpdateFeed::releaseFrom(wire(0)));
        QVERIFY(!UpdateFeed::releaseFrom(wire(-2)));
        WireRelease blankVersion = wire(3);
        blankVersion.version = u" \n"_s;
        QVERIFY(!UpdateFeed::releaseFrom(blankVersion));
        WireRelease groupNotesOnly = wire(3, std::nullopt);
        groupNotesOnly.groups = QList<WireGroup>{{u"New"_s, QStringList{u"a"_s}}};
        QVERIFY(!UpdateFeed::releaseFrom(groupNotesOnly));

        // Version and date trimmed; a blank date is absent.
        WireRelease dated = wire(3);
        dated.version = u" 1.3 "_s;
        dated.date = u" March 2025\n"_s;
        QCOMPARE(UpdateFeed::releaseFrom(dated)->version, u"1.3"_s);
        QCOMPARE(UpdateFeed::releaseFrom(dated)->date, u"March 2025"_s);
        dated.date = u"\t"_s;
        QCOMPARE(UpdateFeed::releaseFrom(dated)->date, std::nullopt);

        // Notes are limited to the first 30.
        QCOMPARE(UpdateFeed::releaseFrom(wire(3, numbered(u"n"_s, 35)))->notes, numbered(u"n"_s, 30));
    }

    void groupBudget()
    {
        WireRelease release = wire(3);
        release.groups = QList<WireGroup>{
            {u" New "_s, numbered(u"a"_s, 25)},
            {std::nullopt, QStringList{u"  "_s}},  // no notes left: skipped, uses no budget
            {u"Fixed"_s, numbered(u"b"_s, 10)},
            {u"Later"_s, numbered(u"c"_s, 3)},
        };
        const auto cleaned = UpdateFeed::releaseFrom(release);
        QVERIFY(cleaned);
        QCOMPARE(cleaned->groups.size(), 2);
        QCOMPARE(cleaned->groups[0], (Release::Group{u"New"_s, numbered(u"a"_s, 25)}));
        QCOMPARE(cleaned->groups[1], (Release::Group{u"Fixed"_s, numbered(u"b"_s, 5)}));

        release.groups =
            QList<WireGroup>{{std::nullopt, numbered(u"a"_s, 2)}, {u"  "_s, numbered(u"b"_s, 1)}};
        const auto unlabelled = UpdateFeed::releaseFrom(release);
        QCOMPARE(unlabelled->groups[0].label, QString());
        QCOMPARE(unlabelled->groups[1].label, QString());
    }

    void groupsFallBackToNotes()
    {
        WireRelease release = wire(3, numbered(u"n"_s, 33));
        QCOMPARE(UpdateFeed::releaseFrom(release)->groups,
                 (QList<Release::Group>{{QString(), numbered(u"n"_s, 30)}}));
        release.groups = QList<WireGroup>{{u"New"_s, QStringList{u" "_s}}, {u"Fixed"_s, std::nullopt}};
        QCOMPARE(UpdateFeed::releaseFrom(release)->groups,
                 (QList<Release::Group>{{QString(), numbered(u"n"_s, 30)}}));

        const Release made(u"2.0"_s, 9, std::nullopt, QStringList{u"x"_s}, {});
        QCOMPARE(made.groups, (QList<Release::Group>{{QString(), QStringList{u"x"_s}}}));
    }

    void history()
    {
        QCOMPARE(UpdateFeed::releasesFrom(std::nullopt), QList<Release>{});
        QCOMPARE(UpdateFeed::releasesFrom(QList<WireRelease>{}), QList<Release>{});

        QList<WireRelease> many;
        for (int build = 1; build <= 25; ++build)
            many.append(wire((build * 7) % 26));  // 25 distinct builds in a shuffled order
        const QList<Release> kept = UpdateFeed::releasesFrom(many);
        QCOMPARE(kept.size(), UpdateFeed::releaseLimit);
        for (qsizetype i = 0; i < kept.size(); ++i)
            QCOMPARE(kept[i].build, 25 - i);

        WireRelease first = wire(5);
        first.version = u"first"_s;
        WireRelease second = wire(5);
        second.version = u"second"_s;
        const QList<Release> tied =
            UpdateFeed::releasesFrom(QList<WireRelease>{wire(2), first, wire(0), second});
        QCOMPARE(tied.size(), 3);
        QCOMPARE(tied[0].version, u"first"_s);
        QCOMPARE(tied[1].version, u"second"_s);
        QCOMPARE(tied[2].build, 2);
    }

    void historyFromTheWire()
    {
        auto document = QJsonDocument::fromJson(goodFeedDocument()).object();
        document.insert(
            u"releases"_s,
            QJsonArray{
                QJsonObject{{u"version"_s, u"1.2"_s}, {u"build"_s, 40}, {u"notes"_s, QJsonArray{u"old"_s}}},
                QJsonObject{{u"version"_s, u"1.5"_s},
                            {u"build"_s, 43},
                            {u"date"_s, u" 2025-03-07 "_s},
                            {u"notes"_s, QJsonArray{u"all"_s}},
                            {u"groups"_s, QJsonArray{QJsonObject{{u"notes"_s, QJsonArray{u" new "_s}}},
                                                     QJsonObject{{u"label"_s, u"Fixed"_s}}}}},
                QJsonObject{{u"version"_s, u"1.4"_s}, {u"build"_s, 42}, {u"notes"_s, QJsonArray{u"b"_s}}},
                QJsonObject{{u"version"_s, u"1.3"_s}, {u"build"_s, 41}, {u"notes"_s, QJsonArray{u"a"_s}}},
            });
        const auto feed = UpdateFeed::parse(QJsonDocument(document).toJson(), false);
        QVERIFY(feed);
        QCOMPARE(feed->releases.size(), 4);
        const Release& newest = feed->releases[0];
        QCOMPARE(newest, Release(u"1.5"_s, 43, u"2025-03-07"_s, QStringList{u"all"_s},
                                 {Release::Group{QString(), QStringList{u"new"_s}}}));

        const QList<Release> since = feed->notes(41);
        QCOMPARE(since.size(), 2);
        QCOMPARE(since[0].build, 43);
        QCOMPARE(since[1].build, 42);
        QCOMPARE(feed->notes(43), QList<Release>{});
    }

    void publicKeyText_data()
    {
        const QString key = QString::fromLatin1(QByteArray(32, '\x11').toBase64());
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << key << true;
        QTest::newRow("blanks and line breaks around") << u" \n"_s + key + u"\n"_s << true;
        QTest::newRow("31 bytes") << QString::fromLatin1(QByteArray(31, '\x11').toBase64()) << false;
        QTest::newRow("33 bytes") << QString::fromLatin1(QByteArray(33, '\x11').toBase64()) << false;
        QTest::newRow("trailing text") << key + u"AAAA"_s << false;
        QTest::newRow("line break inside") << key.left(10) + u"\n"_s + key.mid(10) << false;
        QTest::newRow("not base64") << u"not a key at all, not a key at all!!"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void publicKeyText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto key = UpdateFeed::publicKey(text);
        QCOMPARE(key.has_value(), valid);
        if (key) QCOMPARE(*key, QByteArray(32, '\x11'));
    }

    void verifyArchive()
    {
        const KeyPair keys;
        const QByteArray zip = sampleArchive();
        const UpdateFeed feed = signedFeed(zip, keys);
        QVERIFY(feed.verify(zip, keys.publicKey));

        QByteArray flipped = zip;
        flipped[2500] = static_cast<char>(flipped[2500] ^ 0x01);
        QVERIFY(!feed.verify(flipped, keys.publicKey));
        QVERIFY(!feed.verify(zip.left(zip.size() - 1), keys.publicKey));
        QVERIFY(!feed.verify(zip + '\0', keys.publicKey));

        const KeyPair other;
        QVERIFY(!feed.verify(zip, other.publicKey));
        QVERIFY(!feed.verify(zip, keys.publicKey.left(31)));
        QVERIFY(!feed.verify(zip, keys.publicKey + '\0'));
        QVERIFY(!feed.verify(zip, QByteArray()));
    }

    void verifyRejectsABadSignature()
    {
        const KeyPair keys;
        const QByteArray zip = sampleArchive();
        const UpdateFeed good = signedFeed(zip, keys);

        UpdateFeed changed = good;
        changed.signature[10] = static_cast<char>(changed.signature[10] ^ 0x80);
        QVERIFY(!changed.verify(zip, keys.publicKey));

        UpdateFeed truncated = good;
        truncated.signature.chop(1);
        QVERIFY(!truncated.verify(zip, keys.publicKey));

        UpdateFeed padded = good;
        padded.signature.append('\0');
        QVERIFY(!padded.verify(zip, keys.publicKey));

        // The signature covers the archive's bytes, not their digest.
        UpdateFeed overDigest = good;
        overDigest.signature = keys.sign(QByteArray::fromHex(good.sha256.toLatin1()));
        QVERIFY(!overDigest.verify(zip, keys.publicKey));
    }

    void verifyChecksTheDigest()
    {
        const KeyPair keys;
        const QByteArray zip = sampleArchive();
        UpdateFeed wrongDigest = signedFeed(zip, keys);
        wrongDigest.sha256 = Hex::sha256(zip + 'x');
        QVERIFY(!wrongDigest.verify(zip, keys.publicKey));

        // A changed archive signed afresh still fails while the feed names the old digest.
        QByteArray changed = zip;
        changed[0] = 'Q';
        UpdateFeed resigned = signedFeed(zip, keys);
        resigned.signature = keys.sign(changed);
        QVERIFY(!resigned.verify(changed, keys.publicKey));
        resigned.sha256 = Hex::sha256(changed);
        QVERIFY(resigned.verify(changed, keys.publicKey));
    }
};

VIREKO_TEST(UpdateFeedTest)
#include "UpdateFeedTest.moc"
