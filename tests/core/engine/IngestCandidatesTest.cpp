// Ingest of files, image data and artifacts: identities across sources, versions of rewritten images,
// read paths, titles, rejections, the session choice and items stored already seen.
#include "core/engine/FileContent.h"
#include "core/engine/Ingest.h"
#include "core/model/Hex.h"
#include "tests/core/engine/DeniedReads.h"
#include "tests/core/engine/ImageBombs.h"
#include "tests/core/engine/IngestFixtures.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <random>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

using Outcome = Ingest::Outcome;

// The ending that sets apart the items of one content: a tilde and the first 16 hex digits of the
// hash of the capture id. An item made from a tool call is expected under the 64 digits of its
// content hash followed by these 17 characters.
QString captureSuffix(const QString& captureID)
{
    return u'~' + Hex::sha256(captureID.toUtf8()).left(16);
}

// Gives an expected text the optional type of the fields it is compared with.
std::optional<QString> some(const QString& text)
{
    return text;
}

}  // namespace

// Each test builds its own IngestRig and so starts with an empty store. Times are seconds counted
// from launch, and rig.now is the clock that the tests move by hand. Ids are worked out here from
// the bytes and the capture id, so a change in how ingest forms them shows up as a failure.
class IngestCandidatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transcriptImageJoinsScratchpadCopy_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("joins");
        // The window runs both ways from the time of the copy and is open at its end: 119 seconds
        // still join, 120 do not.
        QTest::newRow("100 s later") << 100.0 << true;
        QTest::newRow("100 s earlier") << -100.0 << true;
        QTest::newRow("119 s later") << 119.0 << true;
        QTest::newRow("120 s later") << 120.0 << false;
        QTest::newRow("150 s later") << 150.0 << false;
    }

    void transcriptImageJoinsScratchpadCopy()
    {
        QFETCH(double, offset);
        QFETCH(bool, joins);
        IngestRig rig;
        const Date made = launch + 1000;
        // Puts the clock behind the latest candidate, which is made 150 seconds after the file, so
        // that no item comes from the future.
        rig.now = made + 200;
        const QByteArray bytes = jpegBytes(1);
        const QString key = Hex::sha256(bytes);
        const QString path = rig.write(u"scratch/shot.jpg"_s, bytes);
        // A file takes the plain hash of its bytes as its id.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, made)), Outcome::added(key));

        const QString capture = u"toolu_01#0"_s;
        const Outcome outcome = rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, made + offset, capture));
        // The outcome carries the id of the item that took the candidate, which is how the two
        // cases are told apart: the file's own id, or a new one with the capture ending.
        if (joins) {
            QCOMPARE(outcome, Outcome::merged(key));
            QCOMPARE(rig.store->items().size(), 1);
            const ShelfItem& item = rig.item(key);
            QCOMPARE(item.sourceKinds, (SourceSet{Source::scratchpad, Source::transcript}));
            // Merging keeps the earlier of the two times: with an offset of −100 the item moves
            // back to launch + 900, with 100 it stays at launch + 1000.
            QCOMPARE(item.createdAt, std::min(made, made + offset));
            QCOMPARE(item.sourcePath, some(path));
            QCOMPARE(item.captureID, some(capture));
            // Joining stores no second copy of the same bytes.
            QCOMPARE(rig.copies().size(), 1);
        } else {
            // Outside the window the same bytes make an item of their own, so the bare hash cannot
            // serve as its id.
            const QString own = key + captureSuffix(capture);
            QCOMPARE(outcome, Outcome::added(own));
            QCOMPARE(rig.store->items().size(), 2);
            const ShelfItem& item = rig.item(own);
            QCOMPARE(item.sourceKinds, SourceSet{Source::transcript});
            QCOMPARE(item.captureID, some(capture));
            QVERIFY(!item.sourcePath);
            // Without a file there is no name to show, so the title is a fixed word with the
            // extension of the data.
            QCOMPARE(item.title, u"Screenshot.jpg"_s);
            QCOMPARE(item.width, std::optional<qint64>(48));
            QVERIFY(rig.hasThumbnail(own));
            // The scratchpad item is left as it was: no second source and no capture id.
            QCOMPARE(rig.item(key).sourceKinds, SourceSet{Source::scratchpad});
            QVERIFY(!rig.item(key).captureID);
        }
    }

    void captureIdentities()
    {
        // The same picture returned by two tool calls, with no copy from elsewhere: two items of one
        // content key; the first call seen again goes back into its own item.
        IngestRig rig;
        const QByteArray bytes = jpegBytes(2);
        const QString key = Hex::sha256(bytes);
        const Date made = launch + 100;
        const QString first = key + captureSuffix(u"toolu_a#0"_s);
        const QString second = key + captureSuffix(u"toolu_b#0"_s);
        QCOMPARE(rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, made, u"toolu_a#0"_s)),
                 Outcome::added(first));
        // Five seconds apart is well inside the window, yet the two stay separate, because the
        // first item also came from the transcript and is no copy from elsewhere.
        QCOMPARE(rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, made + 5, u"toolu_b#0"_s)),
                 Outcome::added(second));
        // At 500 seconds the window is long past, so it is the capture id that leads back to the
        // first item. Its time stays at the earlier value, as the check below shows.
        QCOMPARE(rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, made + 500, u"toolu_a#0"_s)),
                 Outcome::merged(first));
        QCOMPARE(rig.store->items().size(), 2);
        QCOMPARE(rig.item(first).createdAt, made);

        // Image data without a capture id takes the content identity: it joins the newest item, as all of
        // them already have its source.
        QCOMPARE(rig.ingest->ingest(bytesCandidate(bytes, u"jpg"_s, made + 10)), Outcome::merged(second));
    }

    void contentIdentityPrefersAnotherSource()
    {
        IngestRig rig;
        const QByteArray bytes = jpegBytes(14);
        const QString key = Hex::sha256(bytes);
        const QString path = rig.write(u"scratch/s.jpg"_s, bytes);
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10)),
                 Outcome::added(key));
        const QString own = key + captureSuffix(u"toolu_n#0"_s);
        // The call lies 490 seconds after the file, outside the window, so it gets its own item.
        // Now two items share one content, and the next candidate has to choose between them.
        QCOMPARE(rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, launch + 500, u"toolu_n#0"_s)),
                 Outcome::added(own));
        // The newest match already came from the transcript; the older scratchpad item has not.
        QCOMPARE(rig.ingest->ingest(bytesCandidate(bytes, u"jpg"_s, launch + 600)), Outcome::merged(key));
    }

    void captureJoinsOnlyCopiesFromElsewhere()
    {
        // An item the transcript already gave, without a capture id, is not the copy of another tool call.
        IngestRig rig;
        const QByteArray bytes = jpegBytes(15);
        const QString key = Hex::sha256(bytes);
        // Image data without a capture id is stored under the bare hash, just like a file.
        QCOMPARE(rig.ingest->ingest(bytesCandidate(bytes, u"jpg"_s, launch + 10)), Outcome::added(key));
        const QString own = key + captureSuffix(u"toolu_t#0"_s);
        // The two lie 10 seconds apart, so time alone would let them join; the source of the
        // existing item is what prevents it.
        QCOMPARE(rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, launch + 20, u"toolu_t#0"_s)),
                 Outcome::added(own));

        // A deleted capture stays away even when a scratchpad copy lies within the window.
        const QByteArray other = jpegBytes(16);
        const QString otherKey = Hex::sha256(other);
        const QString deleted = otherKey + captureSuffix(u"toolu_t#0"_s);
        QCOMPARE(rig.ingest->ingest(base64Candidate(other, u"jpg"_s, launch + 20, u"toolu_t#0"_s)),
                 Outcome::added(deleted));
        // Sets the time of the deletion, which lies after the capture at 20 and before the file at
        // 110.
        rig.now = launch + 100;
        QCOMPARE(rig.store->deleteItems({deleted}), 1);
        const QString path = rig.write(u"scratch/t.jpg"_s, other);
        // The file has the bare hash as its id, not the deleted one, and was made after the
        // deletion, so it is let in.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 110)),
                 Outcome::added(otherKey));
        // The capture at 20 is 90 seconds from the copy at 110 and would join it. The deletion
        // therefore has to be looked up before a copy is searched for.
        QCOMPARE(rig.ingest->ingest(base64Candidate(other, u"jpg"_s, launch + 20, u"toolu_t#0"_s)),
                 Outcome::rejected(u"deleted"_s));
        // Another call's image in the window joins that copy.
        QCOMPARE(rig.ingest->ingest(base64Candidate(other, u"jpg"_s, launch + 150, u"toolu_u#0"_s)),
                 Outcome::merged(otherKey));
    }

    void scratchpadFileReadBackIsOneItem()
    {
        IngestRig rig;
        const QByteArray bytes = jpegBytes(3);
        const QString key = Hex::sha256(bytes);
        const QString path = rig.write(u"scratch/plot.jpg"_s, bytes);
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10)),
                 Outcome::added(key));

        // The read comes 890 seconds after the file was made, so the window cannot join the two.
        // The read path does: the bytes then count as those of the file and take its plain hash.
        Candidate read = base64Candidate(bytes, u"jpg"_s, launch + 900, u"toolu_r#0"_s);
        // Names the same file by a detour, as a tool call may spell it.
        read.readPath = rig.dir.filePath(u"files/scratch/../scratch/plot.jpg"_s);
        QCOMPARE(rig.ingest->ingest(read), Outcome::merged(key));
        QCOMPARE(rig.store->items().size(), 1);
        const ShelfItem& item = rig.item(key);
        QCOMPARE(item.sourceKinds, (SourceSet{Source::scratchpad, Source::transcript}));
        // Bytes read from a file are known by their content, not by the tool call.
        QVERIFY(!item.captureID);
    }

    void readPathPreferred_data()
    {
        QTest::addColumn<QString>("readName");  // the file the read path names
        QTest::addColumn<QString>("inlineExt");
        QTest::addColumn<bool>("usesFile");
        QTest::newRow("readable image") << u"read.jpg"_s << u"jpg"_s << true;
        // This file exists and holds a good picture, but its extension keeps it from being used.
        // The inline extension is in capitals to show that it is lowered before it goes into
        // names.
        QTest::newRow("extension of no kind") << u"read.xyz"_s << u"PNG"_s << false;
        QTest::newRow("missing file") << u"gone.jpg"_s << u"jpg"_s << false;
        // The pipe has an image's name, so the extension alone does not rule it out.
        QTest::newRow("a pipe") << u"pipe.jpg"_s << u"jpg"_s << false;
    }

    void readPathPreferred()
    {
        QFETCH(QString, readName);
        QFETCH(QString, inlineExt);
        QFETCH(bool, usesFile);
        IngestRig rig;
        // The picture on disk and the inline one differ, so the id of the new item tells which of
        // them was taken.
        const QByteArray onDisk = jpegBytes(4);
        const QByteArray inlineBytes = jpegBytes(5);
        const QString readPath = rig.path(u"reads/"_s + readName);
        // The pipe has no writer, so code that simply opened it for reading would wait. The
        // missing file is left unwritten on purpose.
        if (readName == u"pipe.jpg"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(readPath).constData(), 0600), 0);
        else if (readName != u"gone.jpg"_s)
            writeFile(readPath, onDisk);

        Candidate candidate = bytesCandidate(inlineBytes, inlineExt, launch + 10);
        // The extra dot folder must be gone from the stored path, which is compared below with the
        // plain form.
        candidate.readPath = rig.dir.filePath(u"files/reads/./"_s) + QFileInfo(readPath).fileName();
        candidate.captureID = u"toolu_c#0"_s;
        const Outcome outcome = rig.ingest->ingest(candidate);
        // When the file is used, its bytes decide the id, its path and name are kept, and the
        // capture id given above is dropped.
        if (usesFile) {
            const QString key = Hex::sha256(onDisk);
            QCOMPARE(outcome, Outcome::added(key));
            const ShelfItem& item = rig.item(key);
            QCOMPARE(item.sourcePath, some(readPath));
            QCOMPARE(item.title, u"read.jpg"_s);
            QVERIFY(!item.captureID);
        } else {
            // When the file cannot be used, the candidate is treated as if it had no read path:
            // the inline bytes and the capture id make up the id, and no source path is stored.
            const QString id = Hex::sha256(inlineBytes) + captureSuffix(u"toolu_c#0"_s);
            QCOMPARE(outcome, Outcome::added(id));
            const ShelfItem& item = rig.item(id);
            QVERIFY(!item.sourcePath);
            QCOMPARE(item.title, u"Screenshot."_s + inlineExt.toLower());
            QCOMPARE(item.kind, ShelfItemKind::image);
            // The stored copy is named after the whole id, ending included, so two captures of one
            // picture do not share a file.
            QCOMPARE(rig.copies(), QStringList{id + u'.' + inlineExt.toLower()});
        }
    }

    void rewritesKeepVersions_data()
    {
        // The first column counts the current picture too: with 4 shown, an item keeps at most 3
        // older versions, and the fifth write pushes out the first.
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<int>("writes");
        QTest::newRow("4 shown, 4 writes") << qint64(4) << 4;
        QTest::newRow("4 shown, 5 writes") << qint64(4) << 5;
        QTest::newRow("2 shown, 4 writes") << qint64(2) << 4;
        QTest::newRow("1 shown, 3 writes") << qint64(1) << 3;
    }

    void rewritesKeepVersions()
    {
        QFETCH(qint64, shown);
        QFETCH(int, writes);
        IngestRig rig;
        rig.ingest->versionsShown = shown;
        QList<ShelfItem> made;  // the item each write made
        QString path;
        for (int i = 0; i < writes; ++i) {
            // Each round has its own seed, so each write brings new bytes and with them a new id.
            const QByteArray bytes = jpegBytes(10 + i);
            path = rig.write(u"scratch/chart.jpg"_s, bytes);
            const Outcome outcome =
                rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 100 + 10 * i));
            QCOMPARE(outcome, Outcome::added(Hex::sha256(bytes)));
            // Keeps a copy of the item as it was after this write. The next write replaces it in
            // the store, and its file and version are still needed for the checks below.
            made.append(rig.item(outcome.text));
        }

        // However often the path was written, one item stands for it, under the id of the last
        // write.
        const QList<ShelfItem> atPath = rig.store->itemsAtSourcePath(path);
        QCOMPARE(atPath.size(), 1);
        const ShelfItem& current = atPath.first();
        QCOMPARE(current.id, made.last().id);

        // With 4 writes and 2 shown this is min(3, 1) = 1, so the loop below runs for i = 2 alone.
        // With 1 shown it is 0 and the loop does not run.
        const int kept = std::min<int>(writes - 1, int(shown) - 1);
        QList<ItemVersion> expected;
        // Goes from the oldest kept write to the one before the current, which is the order in
        // which versions are stored.
        for (int i = writes - 1 - kept; i < writes - 1; ++i)
            expected.append(*made[i].current());
        // With nothing to keep, the field is unset rather than an empty list.
        if (kept == 0)
            QVERIFY(!current.versions);
        else
            QCOMPARE(*current.versions, expected);

        // Only the current file and the kept versions remain; dropped files and old thumbnails are gone.
        for (int i = 0; i < writes; ++i) {
            // For 4 writes with 2 shown, the files of writes 2 and 3 must exist and those of 0 and
            // 1 must not. Thumbnails follow a stricter rule: just the current picture has one.
            const bool keeps = i >= writes - 1 - kept;
            QCOMPARE(QFileInfo::exists(made[i].fileURL->toLocalFile()), keeps);
            QCOMPARE(rig.hasThumbnail(made[i].id), i == writes - 1);
        }
        // Counting the copies also catches files that belong to none of the items.
        QCOMPARE(rig.copies().size(), kept + 1);
    }

    void rewriteInAnotherSessionStandsApart()
    {
        IngestRig rig;
        const QString path = rig.write(u"scratch/a.jpg"_s, jpegBytes(20));
        const Outcome first =
            rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10, u"s1"_s));
        // New bytes at the same path, which in the same session would turn the first picture into
        // a version.
        rig.write(u"scratch/a.jpg"_s, jpegBytes(21));
        const Outcome second =
            rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 20, u"s2"_s));
        QCOMPARE(second.kind, Outcome::Kind::added);
        QCOMPARE(rig.store->items().size(), 2);
        // The session is part of the match: the first picture stays an item of its own and is not
        // listed as a version of the second.
        QVERIFY(!rig.item(second.text).versions);
        QVERIFY(rig.store->items().contains(first.text));
    }

    void pagesReplaceWithoutVersions_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("kind");
        QTest::newRow("pdf") << u"pdf"_s << u"pdf"_s;
        QTest::newRow("html") << u"html"_s << u"html"_s;
        // An SVG is of the image kind but is replaced like a page, so the kind alone does not
        // decide whether versions are kept.
        QTest::newRow("svg") << u"svg"_s << u"image"_s;
    }

    void pagesReplaceWithoutVersions()
    {
        QFETCH(QString, ext);
        QFETCH(QString, kind);
        IngestRig rig;
        const QString path = rig.write(u"scratch/report."_s + ext, documentBytes(ext, 1));
        const Outcome first = rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10));
        QCOMPARE(first.kind, Outcome::Kind::added);
        // The second document differs from the first, so the rewrite brings a new id for the same
        // path.
        rig.write(u"scratch/report."_s + ext, documentBytes(ext, 2));
        const Outcome second = rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 20));
        QCOMPARE(second.kind, Outcome::Kind::added);

        // The new item takes the place of the old one, whose id is gone from the store; the last
        // check shows that its copy is gone from disk too.
        QCOMPARE(rig.store->items().keys(), QStringList{second.text});
        const ShelfItem& item = rig.item(second.text);
        QCOMPARE(rawValue(item.kind), kind);
        QVERIFY(!item.versions);
        // Not even a valid SVG's size is read: vector images are never probed or thumbnailed.
        QVERIFY(!item.width && !item.height);
        QVERIFY(!rig.hasThumbnail(second.text));
        QCOMPARE(rig.copies(), QStringList{second.text + u'.' + ext});
    }

    void artifacts()
    {
        IngestRig rig;
        const QString page = rig.write(u"site/index.html"_s, documentBytes(u"html"_s, 1, u"Launch notes"_s));
        const Outcome pageOutcome = rig.ingest->ingest(fileCandidate(Source::scratchpad, page, launch + 10));
        QCOMPARE(pageOutcome.kind, Outcome::Kind::added);

        // Published from that page: the local page gives way, and its title names the artifact.
        ArtifactInfo info{u"art1"_s, QUrl(u"https://example.com/a/1"_s), std::nullopt,
                          rig.dir.filePath(u"files/site/./index.html"_s)};
        // The artifact has no title of its own yet, so the one expected below can only come from
        // the page it was published from.
        Candidate candidate = artifactCandidate(info, launch + 20);
        candidate.promptID = u"p1"_s;
        // An artifact's id is built from the id it was published under, not from its content, so
        // it stays the same when title or address change.
        QCOMPARE(rig.ingest->ingest(candidate), Outcome::added(u"Artifact:art1"_s));
        QCOMPARE(rig.store->items().keys(), QStringList{u"Artifact:art1"_s});
        // The copy of the local page goes together with its item; an artifact has an address
        // instead of a stored file.
        QVERIFY(rig.copies().isEmpty());
        {
            // The block ends the use of this reference before the ingests below change the item.
            const ShelfItem& item = rig.item(u"Artifact:art1"_s);
            QCOMPARE(item.kind, ShelfItemKind::artifact);
            QCOMPARE(item.remoteURL, std::optional<QUrl>(info.url));
            // The path was given with an extra dot folder and is stored in its plain form, which
            // is what lets a later write of the page find the artifact.
            QCOMPARE(item.sourcePath, some(page));
            QCOMPARE(item.title, u"Launch notes"_s);
            QCOMPARE(item.promptID, some(u"p1"_s));
            QCOMPARE(item.sessionID, u"s1"_s);
            QVERIFY(!item.fileURL && !item.width && !item.versions && !item.captureID);
        }

        // Seen again with a new title and address: the same item, refreshed.
        info.title = u"Launch notes, final"_s;
        info.url = QUrl(u"https://example.com/a/2"_s);
        QCOMPARE(rig.ingest->ingest(artifactCandidate(info, launch + 30)),
                 Outcome::updated(u"Artifact:art1"_s));
        QCOMPARE(rig.item(u"Artifact:art1"_s).title, u"Launch notes, final"_s);
        QCOMPARE(rig.item(u"Artifact:art1"_s).remoteURL, std::optional<QUrl>(info.url));
        // Being seen again at 30 does not move the item: it keeps the time of its first sight.
        QCOMPARE(rig.item(u"Artifact:art1"_s).createdAt, launch + 20);

        // The page written again at its path goes into the artifact.
        rig.write(u"site/index.html"_s, documentBytes(u"html"_s, 2));
        // The new page has other bytes, so its hash matches nothing in the store; the source path
        // of the artifact is what takes it in. No second item appears.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, page, launch + 40)),
                 Outcome::merged(u"Artifact:art1"_s));
        QCOMPARE(rig.store->items().size(), 1);

        // Without a path or a title.
        ArtifactInfo bare{u"art2"_s, QUrl(u"https://example.com/b"_s), std::nullopt, std::nullopt};
        QCOMPARE(rig.ingest->ingest(artifactCandidate(bare, launch + 50)),
                 Outcome::added(u"Artifact:art2"_s));
        // Last step of the search for a title: the one given, then the title inside the page, then
        // the name of the page's file, then this fixed word.
        QCOMPARE(rig.item(u"Artifact:art2"_s).title, u"Artifact"_s);
        // No file was written at this path, so there is no page title to read and the file name
        // has to do.
        ArtifactInfo named{u"art3"_s, QUrl(u"https://example.com/c"_s), std::nullopt,
                           rig.path(u"site/gone.html"_s)};
        QCOMPARE(rig.ingest->ingest(artifactCandidate(named, launch + 60)),
                 Outcome::added(u"Artifact:art3"_s));
        QCOMPARE(rig.item(u"Artifact:art3"_s).title, u"gone.html"_s);
    }

    void htmlTitles_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("title");  // empty for none
        QTest::newRow("plain") << QByteArray("<html><title>Report</title>") << u"Report"_s;
        QTest::newRow("case and attributes")
            << QByteArray("<HTML><TITLE lang=\"en\">\n  Two words \t</Title>") << u"Two words"_s;
        QTest::newRow("first of two") << QByteArray("<title>One</title><title>Two</title>") << u"One"_s;
        QTest::newRow("blank") << QByteArray("<title>  \n </title>") << QString();
        QTest::newRow("none") << QByteArray("<html><body>no title</body>") << QString();
        // A tag inside the title gives no title at all, not the text with the tag taken out.
        QTest::newRow("a tag inside") << QByteArray("<title>A <b>bold</b> one</title>") << QString();
        // The byte E9 starts a longer UTF-8 sequence that the exclamation mark breaks off, so it
        // turns into one replacement character and the rest is kept. The mark also ends the hex
        // escape in the source.
        QTest::newRow("bad UTF-8 repaired") << QByteArray("<title>caf\xe9!</title>") << u"caf\uFFFD!"_s;
        // The 16380 spaces leave room for the first 4 bytes of the tag, so the title itself lies
        // outside the part that is read.
        QTest::newRow("beyond the first 16384 bytes")
            << QByteArray(16380, ' ') + QByteArray("<title>Late</title>") << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }

    void htmlTitles()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"page.html"_s);
        writeFile(path, head);
        const auto found = htmlTitle(path);
        // An empty expectation stands for no title. The message then shows the title that was
        // found by mistake.
        if (title.isEmpty())
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
        else
            QCOMPARE(found, some(title));
        // A missing file counts as having no title, so callers need no check of their own.
        QVERIFY(!htmlTitle(dir.filePath(u"missing.html"_s)));
    }

    void unreadableInput_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << u"missing"_s << u"unreadable"_s;
        QTest::newRow("a folder") << u"folder"_s << u"unreadable"_s;
        QTest::newRow("a pipe") << u"pipe"_s << u"unreadable"_s;
        QTest::newRow("not base64") << u"base64 junk"_s << u"undecodable image"_s;
        // The text is a valid picture apart from one line break, so this row tells strict decoding
        // from lenient.
        QTest::newRow("base64 with a line break") << u"base64 break"_s << u"undecodable image"_s;
    }

    void unreadableInput()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        IngestRig rig;
        Candidate candidate;
        if (what == u"missing"_s) {
            candidate = fileCandidate(Source::scratchpad, rig.path(u"gone.jpg"_s), launch + 10);
        } else if (what == u"folder"_s) {
            // The folder is named like a picture, so its extension does not rule it out before
            // anything is opened.
            candidate = fileCandidate(Source::scratchpad, rig.folder(u"dir.jpg"_s), launch + 10);
        } else if (what == u"pipe"_s) {
            const QString path = rig.path(u"pipe.jpg"_s);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            candidate = fileCandidate(Source::scratchpad, path, launch + 10);
        } else {
            // Starts from an empty payload; the text is put in below, as the helper encodes bytes
            // and could not produce broken base64.
            candidate = base64Candidate({}, u"png"_s, launch + 10, u"toolu#0"_s);
            const QByteArray text = jpegBytes(6).toBase64();
            // By default Qt skips characters outside the base64 alphabet, which would let the
            // picture with the line break through. Ingest has to decode strictly to refuse it.
            std::get<Candidate::Base64>(candidate.payload).text =
                what == u"base64 junk"_s ? QByteArray("not*base64!") : text.left(40) + '\n' + text.mid(40);
        }
        QCOMPARE(rig.ingest->ingest(candidate), Outcome::rejected(reason));
        QVERIFY(rig.store->items().isEmpty());
        // A refusal must leave the store as it was; a changed revision would show that something
        // was recorded all the same.
        QCOMPARE(rig.store->revision(), 0);
    }

    void largeFileIsHashedAsItIsCopied()
    {
        IngestRig rig;
        // The size lies above the limit for reading a file whole, by three full buffers and 17
        // bytes, so the copy takes several rounds and cannot end on a full buffer.
        QByteArray bytes(FileContent::wholeLimit + 3 * FileContent::bufferSize + 17, Qt::Uninitialized);
        // A fixed seed, so a failure can be repeated with the same bytes.
        std::mt19937 random(5);
        for (char& byte : bytes)
            byte = char(random() & 0xff);
        const QString path = rig.write(u"scratch/movie.mp4"_s, bytes);
        const QString key = Hex::sha256(bytes);
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10)), Outcome::added(key));
        // The id was checked above; this checks that the copy holds the same bytes, so hashing on
        // the way lost or repeated nothing.
        QCOMPARE(readFile(rig.item(key).fileURL->toLocalFile()), bytes);
        // The same bytes from elsewhere join the item; the pass that found that out leaves nothing behind.
        const QString again = rig.write(u"scratch/again.mp4"_s, bytes);
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::folder, again, launch + 20, std::nullopt)).kind,
                 Outcome::Kind::added);  // a watched-folder file stands apart by its path
        // The same file reported by another source merges by its content, whereas the folder file
        // above did not.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::chrome, path, launch + 30)), Outcome::merged(key));
        // Hidden files are listed too, because a copy left unfinished would have a name with a
        // leading dot.
        const QStringList all =
            QDir(rig.store->itemsDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // One file for the first item and one for the folder item; the merge added none.
        QCOMPARE(all.size(), 2);
        for (const QString& name : all)
            QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
    }

    void imageBeyondThePixelBudgetIsTakenWithoutThumbnail()
    {
        IngestRig rig;
        const QString path = rig.write(u"scratch/huge.gif"_s, gifBomb());
        const Outcome outcome = rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10));
        QCOMPARE(outcome.kind, Outcome::Kind::added);
        const ShelfItem& item = rig.item(outcome.text);
        // The size comes from the header, so it is known even though the picture is far too large
        // to decode.
        QCOMPARE(item.width, qint64(65535));
        QCOMPARE(item.height, qint64(65535));
        QVERIFY(!rig.hasThumbnail(outcome.text));
    }

    void filesThatCannotBeStoredAreNotTaken_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("locked");
        // The two sizes lie on either side of the limit for reading a file whole, so both ways of
        // storing a file meet the unusable folder.
        QTest::newRow("small file, items folder unusable") << qint64(4096) << false;
        QTest::newRow("large file, items folder unusable") << FileContent::wholeLimit + 100 << false;
        QTest::newRow("file without read permission") << qint64(4096) << true;
    }

    void filesThatCannotBeStoredAreNotTaken()
    {
        QFETCH(qint64, size);
        QFETCH(bool, locked);
        IngestRig rig;
        // The content is no real PDF. It is taken at the end of this test all the same, so what
        // refuses it here is the failed read or copy.
        const QString path = rig.write(u"scratch/report.pdf"_s, QByteArray(size, 'p'));
        const QString items = rig.store->itemsDir();
        // Kept in an optional so that it can start after the permissions are taken away and end,
        // with reset, before the second try.
        std::optional<DeniedReads> denied;
        if (locked) {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
            denied.emplace();
        } else {
            // A plain file in place of the folder makes each attempt to store something below it
            // fail, whatever the permissions of the user.
            QVERIFY(QDir(items).removeRecursively());
            writeFile(items, "a file where the folder was");
        }
        const Outcome outcome = rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10));
        // The two causes have different reasons: a file that cannot be read is told apart from a
        // store that cannot be written.
        QCOMPARE(outcome, Outcome::rejected(locked ? u"unreadable"_s : u"copy failed"_s));
        // Marks the refusals that may pass, where trying again makes sense. The next line shows
        // the contrast: a refusal by rule, such as the retention one, is not among them.
        QVERIFY(outcome.isNotTaken());
        QVERIFY(!Outcome::rejected(u"older than retention"_s).isNotTaken());
        QVERIFY(rig.store->items().isEmpty());
        // A copy that failed must clean up after itself, in the store's root as well.
        QVERIFY(QDir(rig.store->root()).entryList({u".vireko-tmp-*"_s}, QDir::Files | QDir::Hidden).isEmpty());
        // Once the store or the file is usable again the same candidate is taken.
        denied.reset();
        if (locked) {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The file that took the folder's place has to go first, or mkpath could not create
            // the folder.
            QVERIFY(QFile::remove(items));
            QVERIFY(QDir().mkpath(items));
        }
        // This works only if the first refusal was not remembered against the path or the content.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10)).kind,
                 Outcome::Kind::added);
    }

    void retentionRejectsBeforeAnythingIsStored()
    {
        IngestRig rig;
        // Forty days after launch with a retention of 30 days puts the cutoff at launch + 10 days.
        rig.now = launch + 40 * 86400.0;
        const QString path = rig.write(u"scratch/old.jpg"_s, jpegBytes(7));
        const Date cutoff = Ingest::cutoff(30, rig.now);
        QCOMPARE(cutoff, rig.now - 30 * 86400.0);
        // One second before the cutoff is too old; a file made exactly at the cutoff is taken, as
        // the last check shows.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, cutoff - 1)),
                 Outcome::rejected(u"older than retention"_s));
        QVERIFY(rig.store->items().isEmpty());
        // The session is not created either, and no activity is noted below, so an old file cannot
        // make its session look active.
        QVERIFY(rig.store->sessions().isEmpty());
        QVERIFY(rig.copies().isEmpty());
        QCOMPARE(rig.store->revision(), 0);
        QVERIFY(rig.ingest->activity.lastActive().empty());
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, cutoff)).kind,
                 Outcome::Kind::added);
    }

    void hiddenItemsStayAway()
    {
        IngestRig rig;
        const QByteArray bytes = jpegBytes(8);
        const QString path = rig.write(u"scratch/h.jpg"_s, bytes);
        const Outcome first = rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10));
        rig.store->hide(first.text);
        // The same file at a later time has the same hash, and the id is what was hidden.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 20)),
                 Outcome::rejected(u"hidden from the shelf"_s));
        // Without a capture id the image data has the same id as the file, so hiding one also
        // keeps out the other.
        QCOMPARE(rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, launch + 20, std::nullopt)),
                 Outcome::rejected(u"hidden from the shelf"_s));
        // An image is hidden by its id alone: a new picture at the same path is shown.
        rig.write(u"scratch/h.jpg"_s, jpegBytes(9));
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 30)).kind,
                 Outcome::Kind::added);

        // A page is hidden by its path as well.
        const QString page = rig.write(u"scratch/p.html"_s, documentBytes(u"html"_s, 1));
        const Outcome pageOutcome = rig.ingest->ingest(fileCandidate(Source::scratchpad, page, launch + 40));
        rig.store->hide(pageOutcome.text);
        rig.write(u"scratch/p.html"_s, documentBytes(u"html"_s, 2));
        // The page has new bytes and so a new id; the path is what still matches.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, page, launch + 50)),
                 Outcome::rejected(u"hidden from the shelf"_s));

        ArtifactInfo info{u"x"_s, QUrl(u"https://example.com/x"_s), u"X"_s, std::nullopt};
        // The id is hidden before such an artifact has been seen, so hiding does not need an item
        // in the store.
        rig.store->hide(u"Artifact:x"_s);
        QCOMPARE(rig.ingest->ingest(artifactCandidate(info, launch + 60)),
                 Outcome::rejected(u"hidden from the shelf"_s));
    }

    void deletedItemsStayAway()
    {
        IngestRig rig;
        const QByteArray bytes = jpegBytes(11);
        const QString path = rig.write(u"scratch/d.jpg"_s, bytes);
        const Outcome first = rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10));
        const QString capture = u"toolu_d#1"_s;
        // At 500 the capture is 490 seconds from the file, outside the window, so there are two
        // items to delete, with ids that differ by the capture ending.
        const Outcome captured = rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, launch + 500, capture));
        QCOMPARE(captured, Outcome::added(first.text + captureSuffix(capture)));
        // The time of the deletion, against which the times of later files at this path are
        // measured.
        rig.now = launch + 1000;
        QCOMPARE(rig.store->deleteItems({first.text, captured.text}), 2);

        // The same bytes have the same id and stay away, whether they come as a file or, as
        // checked next, from the same tool call.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 10)),
                 Outcome::rejected(u"deleted"_s));
        QCOMPARE(rig.ingest->ingest(base64Candidate(bytes, u"jpg"_s, launch + 500, capture)),
                 Outcome::rejected(u"deleted"_s));
        // Other bytes at the deleted path, made before the deletion, stay away; made after it, they come.
        rig.write(u"scratch/d.jpg"_s, jpegBytes(12));
        // These bytes were never on the shelf, so the path is what matches. The time decides: 900
        // lies before the deletion at 1000 and is refused, 1001 lies after it and is taken.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 900)),
                 Outcome::rejected(u"deleted"_s));
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 1001)).kind,
                 Outcome::Kind::added);

        ArtifactInfo info{u"y"_s, QUrl(u"https://example.com/y"_s), u"Y"_s, std::nullopt};
        QCOMPARE(rig.ingest->ingest(artifactCandidate(info, launch + 20)).kind, Outcome::Kind::added);
        // An artifact's id does not depend on its content, so after this the same candidate is
        // refused by id.
        QCOMPARE(rig.store->deleteItems({u"Artifact:y"_s}), 1);
        QCOMPARE(rig.ingest->ingest(artifactCandidate(info, launch + 20)), Outcome::rejected(u"deleted"_s));
    }

    void mergeAdoptsSessionAndPrompt()
    {
        IngestRig rig;
        const QByteArray bytes = jpegBytes(13);
        const QString key = Hex::sha256(bytes);
        // No session active yet: the group of unknown sessions.
        QCOMPARE(rig.ingest->ingest(bytesCandidate(bytes, u"jpg"_s, launch + 10, std::nullopt)),
                 Outcome::added(key));
        // This session stands for an unknown one, so a real session may replace it later.
        QCOMPARE(rig.item(key).sessionID, Session::unsortedID());

        const QString path = rig.write(u"scratch/m.jpg"_s, bytes);
        // The bytes are known already, so the file merges. It brings what the item lacked, a
        // session and a path, while the title from the first candidate stays.
        QCOMPARE(rig.ingest->ingest(fileCandidate(Source::scratchpad, path, launch + 20, u"s1"_s)),
                 Outcome::merged(key));
        QCOMPARE(rig.item(key).sessionID, u"s1"_s);
        QCOMPARE(rig.item(key).sourcePath, some(path));
        QCOMPARE(rig.item(key).title, u"Screenshot.jpg"_s);

        // The item has a session by now but no prompt. A candidate that knows its prompt says more
        // about where the item belongs, so both prompt and session are taken from it.
        Candidate withPrompt = bytesCandidate(bytes, u"jpg"_s, launch + 30, u"s2"_s);
        withPrompt.promptID = u"p2"_s;
        QCOMPARE(rig.ingest->ingest(withPrompt), Outcome::merged(key));
        QCOMPARE(rig.item(key).sessionID, u"s2"_s);
        QCOMPARE(rig.item(key).promptID, some(u"p2"_s));

        Candidate later = bytesCandidate(bytes, u"jpg"_s, launch + 40, u"s3"_s);
        later.promptID = u"p3"_s;
        // Once a prompt is set, later candidates change neither it nor the session; otherwise an
        // item would wander from session to session each time its picture is seen.
        QCOMPARE(rig.ingest->ingest(later), Outcome::merged(key));
        QCOMPARE(rig.item(key).sessionID, u"s2"_s);
        QCOMPARE(rig.item(key).promptID, some(u"p2"_s));
        // Four candidates later the time is still that of the first, and below there is still one
        // copy.
        QCOMPARE(rig.item(key).createdAt, launch + 10);
        QCOMPARE(rig.copies().size(), 1);
    }

    void sessionChoice()
    {
        IngestRig rig;
        rig.now = launch + 1000;
        // Made long ago, so that the item's own session touch does not make its session the latest.
        auto sessionOf = [&](unsigned seed) {
            // The candidate names no session, so ingest has to choose one. Each call uses another
            // seed, as known bytes would merge and give back the session of the older item.
            const Outcome outcome =
                rig.ingest->ingest(bytesCandidate(jpegBytes(seed), u"jpg"_s, rig.now - 1000, std::nullopt));
            return rig.item(outcome.text).sessionID;
        };
        // No session has been noted yet, so the item goes to the group of unknown ones.
        QCOMPARE(sessionOf(30), Session::unsortedID());

        // The fifth value is the time of last activity, here 500 seconds ago; the session noted
        // next was active 300 seconds ago and is the later of the two.
        rig.ingest->noteSession(
            {u"s1"_s, std::nullopt, std::nullopt, std::nullopt, rig.now - 500, std::nullopt});
        rig.ingest->noteSession(
            {u"s2"_s, std::nullopt, std::nullopt, std::nullopt, rig.now - 300, std::nullopt});
        // Nothing active in the last minute: the most recently active session.
        QCOMPARE(sessionOf(31), u"s2"_s);
        // Noting a session again updates its time: it is now 20 seconds old and overtakes the
        // other one.
        rig.ingest->noteSession(
            {u"s1"_s, std::nullopt, std::nullopt, std::nullopt, rig.now - 20, std::nullopt});
        QCOMPARE(sessionOf(32), u"s1"_s);

        // A new item touches its session, which then counts as active.
        rig.now = rig.now + 100;
        // With the clock 100 seconds on, the last activity noted above is 120 seconds old. This
        // item is made right now and names a session that was not noted before.
        QCOMPARE(rig.ingest->ingest(bytesCandidate(jpegBytes(33), u"jpg"_s, rig.now, u"s3"_s)).kind,
                 Outcome::Kind::added);
        QCOMPARE(rig.store->sessions().value(u"s3"_s).lastActive, rig.now);
        // The session known just through its item is chosen, so a touch by an item counts as much
        // as a noted session.
        QCOMPARE(sessionOf(34), u"s3"_s);
    }

    void newSessionTouched()
    {
        IngestRig rig;
        Candidate candidate = bytesCandidate(jpegBytes(35), u"jpg"_s, launch + 10, u"s9"_s);
        candidate.slug = u"-home-me-proj"_s;
        QCOMPARE(rig.ingest->ingest(candidate).kind, Outcome::Kind::added);
        const Session session = rig.store->sessions().value(u"s9"_s);
        QCOMPARE(session.slug, some(u"-home-me-proj"_s));
        // Both times come from the item, not from the clock, so an old item does not make its new
        // session look recent.
        QCOMPARE(session.startedAt, launch + 10);
        QCOMPARE(session.lastActive, launch + 10);
        // The candidate carried neither value, so they stay unset instead of being filled with a
        // guess.
        QVERIFY(!session.cwd && !session.branch);

        // A later item moves lastActive forward but never startedAt back.
        QCOMPARE(rig.ingest->ingest(bytesCandidate(jpegBytes(36), u"jpg"_s, launch + 5, u"s9"_s)).kind,
                 Outcome::Kind::added);
        // The second item is older than the session's first one, 5 against 10, and does not move
        // the start.
        QCOMPARE(rig.store->sessions().value(u"s9"_s).startedAt, launch + 10);
        QCOMPARE(rig.ingest->ingest(bytesCandidate(jpegBytes(37), u"jpg"_s, launch + 90, u"s9"_s)).kind,
                 Outcome::Kind::added);
        QCOMPARE(rig.store->sessions().value(u"s9"_s).lastActive, launch + 90);
    }

    void bornSeen_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<double>("offset");  // of the item's time from the first launch
        QTest::addColumn<bool>("seen");
        // On the first run everything made before the launch counts as seen, so the shelf does not
        // open full of news. The comparison is strict: an item made exactly at the launch is
        // unseen.
        QTest::newRow("first run, before the launch") << u"first"_s << -10.0 << true;
        QTest::newRow("first run, at the launch") << u"first"_s << 0.0 << false;
        QTest::newRow("first run, after the launch") << u"first"_s << 10.0 << false;
        // The later run: the previous one last saved at +50 and the store opens again at +100.
        QTest::newRow("later run, before the previous run") << u"later"_s << 40.0 << true;
        QTest::newRow("later run, between the runs") << u"later"_s << 60.0 << false;
        QTest::newRow("later run without a previous run time") << u"untimed"_s << -10.0 << false;
    }

    void bornSeen()
    {
        QFETCH(QString, run);
        QFETCH(double, offset);
        QFETCH(bool, seen);
        IngestRig rig;
        if (run == u"later"_s) {
            // Moves the clock to 50 before the reopening, so that this is the time the store
            // remembers of the earlier run.
            rig.now = launch + 50;
            rig.reopen(launch + 100);
        } else if (run == u"untimed"_s) {
            // An index written by hand with no time of an earlier run. The store cannot tell what
            // the user has already seen, so even an item from before the launch stays unseen.
            writeFile(rig.store->indexPath(), "{\"items\":[],\"sessions\":[],\"prompts\":[]}");
            rig.reopen(launch + 100, false);
        }
        // An index on disk is enough to make this a later run, even when it holds no items and no
        // time.
        QCOMPARE(rig.store->isFirstRun(), run == u"first"_s);
        const Date at = launch + offset;
        const Outcome image = rig.ingest->ingest(bytesCandidate(jpegBytes(40), u"jpg"_s, at));
        ArtifactInfo info{u"seen"_s, QUrl(u"https://example.com/s"_s), u"S"_s, std::nullopt};
        const Outcome artifact = rig.ingest->ingest(artifactCandidate(info, at));
        // Images and artifacts are stored on different ways but follow the same rule. An item born
        // seen carries its own time as the time it was seen, not the present one.
        for (const QString& id : {image.text, artifact.text})
            QCOMPARE(rig.item(id).seenAt, seen ? std::optional<Date>(at) : std::nullopt);
    }
};

VIREKO_TEST(IngestCandidatesTest)
#include "IngestCandidatesTest.moc"
