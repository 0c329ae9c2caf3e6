// Incremental transcript reading: complete lines from an offset, the first read's window and look-back,
// tool-call pairing and its memory, title look-ups and lines that cannot be read.
#include "core/engine/TranscriptTailer.h"
#include "core/model/Log.h"
#include "tests/core/engine/TranscriptLineCases.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// 4 MiB. A file shorter than this is read from its first byte; a longer one is first read from its
// size minus this.
constexpr quint64 bigWindow = 4194304;

QByteArray jsonLine(const QJsonObject& object)
{
    // The compact form has no line breaks, so an object stays on one line as the transcript format
    // needs.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void append(const QString& path, const QByteArray& bytes)
{
    // QFile buffers what is written. Its destructor closes the file when this function returns, so
    // the bytes are on disk before the tailer reads next.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

QList<TranscriptBatch> readAll(TranscriptTailer& tailer)
{
    QList<TranscriptBatch> batches;
    // Makes a single read call, so an empty list means that this read delivered nothing. State
    // such as the offset and pending tool calls stays in the tailer for the next call.
    tailer.read([&](const TranscriptBatch& batch) { batches.append(batch); });
    return batches;
}

// Everything the batches of one read hold, in order.
TranscriptBatch joined(const QList<TranscriptBatch>& batches)
{
    // Gathers the four lists but not fileCreated. Tests that check the creation time look at a
    // batch directly.
    TranscriptBatch all;
    for (const TranscriptBatch& b : batches) {
        all.sessions += b.sessions;
        all.prompts += b.prompts;
        all.candidates += b.candidates;
        all.titles += b.titles;
    }
    return all;
}

QStringList promptIDs(const TranscriptBatch& batch)
{
    QStringList ids;
    for (const Prompt& p : batch.prompts)
        ids.append(p.id);
    return ids;
}

// An assistant line of exactly `length` bytes without its line feed; such lines are of no interest.
QByteArray filler(qsizetype length)
{
    // Measures the line around an empty text. Each x then adds one byte, since it needs neither
    // escaping nor more than one byte in UTF-8. A length below this overhead cannot be met and
    // gives the bare line instead.
    const qsizetype overhead = assistantText(u"s1"_s, QString()).size();
    return assistantText(u"s1"_s, QString(length - overhead, u'x'));
}

// Fillers of about 1000 bytes, each with its line feed, up to exactly `size` bytes of content.
void fillTo(QByteArray& content, qsizetype size)
{
    // Stopping at 2000 leaves room for a last line long enough for filler to build. With 2500
    // bytes to go, one line of 1000 leaves 1500, and the last line is 1499 bytes plus its line
    // feed. A target just past the current size would be overshot.
    while (size - content.size() > 2000)
        content += filler(999) + '\n';
    content += filler(size - content.size() - 1) + '\n';
}

Date at(int minute, int second)
{
    // Matches the times the line helpers write: at(0, 5) is 2025-06-01 12:00:05 UTC.
    return Date::fromUnix(lineTime(minute, second));
}

}  // namespace

// Works on single tailers, without a set or stored offsets. A tailer carries state from one read
// to the next, so many tests read, append to the file and read again with the same object.
class TranscriptTailerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString projects;

    QString transcript(const QString& name = u"p1/s1.jsonl"_s) const { return projects + u'/' + name; }
    QUrl url(const QString& name = u"p1/s1.jsonl"_s) const { return QUrl::fromLocalFile(transcript(name)); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        projects = dir.path() + u"/projects"_s;
        // The next test starts without a projects folder, and the test of a missing transcript
        // depends on that. Removing a folder that is not there does no harm.
        QDir(projects).removeRecursively();
    }

    void emptyTranscript()
    {
        writeFile(transcript(), {});
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        QVERIFY(readAll(tailer).isEmpty());
        // An empty file that could be read has offset 0, unlike a missing one, which has no offset
        // at all.
        QCOMPARE(tailer.offset(), 0u);
    }

    void missingTranscript()
    {
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        QVERIFY(readAll(tailer).isEmpty());
        // No offset, rather than 0, tells the caller that nothing has been read yet and that there
        // is nothing to store.
        QCOMPARE(tailer.offset(), std::nullopt);
    }

    void completeLinesOnly()
    {
        const QByteArray lines = userPrompt(u"s1"_s, u"p1"_s, u"one"_s) + '\n' +
                                 assistantText(u"s1"_s, u"ok"_s) + '\n' +
                                 userPrompt(u"s1"_s, u"p2"_s, u"two"_s) + '\n';
        writeFile(transcript(), lines);
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        QCOMPARE(promptIDs(joined(readAll(tailer))), (QStringList{u"p1"_s, u"p2"_s}));
        QCOMPARE(tailer.offset(), quint64(lines.size()));

        // A fourth line without its line feed waits; once the feed is there it comes alone.
        const QByteArray fourth = userPrompt(u"s1"_s, u"p4"_s, u"four"_s);
        append(transcript(), fourth);
        // The text is complete JSON but has no line feed, and the line feed alone marks a line as
        // finished. The offset stays before it, so the whole line is read again later.
        QVERIFY(readAll(tailer).isEmpty());
        QCOMPARE(tailer.offset(), quint64(lines.size()));
        append(transcript(), "\n");
        const QList<TranscriptBatch> batches = readAll(tailer);
        QCOMPARE(batches.size(), 1);
        QCOMPARE(promptIDs(batches[0]), QStringList{u"p4"_s});
        QCOMPARE(batches[0].prompts[0].text, u"four"_s);
        // The extra 1 is the line feed that was appended on its own.
        QCOMPARE(tailer.offset(), quint64(lines.size() + fourth.size() + 1));

        // Nothing new: nothing delivered, the offset stays.
        QVERIFY(readAll(tailer).isEmpty());
        QCOMPARE(tailer.offset(), quint64(lines.size() + fourth.size() + 1));
    }

    void blankAndBrokenLines()
    {
        // Blank lines stand before, between and after the prompts, and one line holds an object
        // cut off in the middle. Each is passed over without ending the read or hiding the line
        // that follows.
        writeFile(transcript(), "\n\n" + userPrompt(u"s1"_s, u"p1"_s, u"one"_s) +
                                    "\n\n{\"type\":\"user\",\n" + userPrompt(u"s1"_s, u"p2"_s, u"two"_s) +
                                    "\n\n");
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        QCOMPARE(promptIDs(joined(readAll(tailer))), (QStringList{u"p1"_s, u"p2"_s}));
    }

    void offsetBeyondTheFile()
    {
        const QByteArray lines =
            userPrompt(u"s1"_s, u"p1"_s, u"one"_s) + '\n' + userPrompt(u"s1"_s, u"p2"_s, u"two"_s) + '\n';
        writeFile(transcript(), lines);
        // An offset 100 bytes past the end cannot belong to this file as it now stands, so it is
        // dropped and reading begins at the first byte.
        TranscriptTailer tailer(url(), quint64(lines.size() + 100), bigWindow, bigWindow);
        QCOMPARE(promptIDs(joined(readAll(tailer))), (QStringList{u"p1"_s, u"p2"_s}));
        QCOMPARE(tailer.offset(), quint64(lines.size()));

        // Replaced by a shorter file: read again from its first byte.
        writeFile(transcript(), userPrompt(u"s1"_s, u"p9"_s, u"new"_s) + '\n');
        // The offset stood after two lines and the new file holds one. A size below the offset is
        // what gives the replacement away.
        QCOMPARE(promptIDs(joined(readAll(tailer))), QStringList{u"p9"_s});
    }

    void offsetAtTheEnd()
    {
        const QByteArray lines = userPrompt(u"s1"_s, u"p1"_s, u"one"_s) + '\n';
        writeFile(transcript(), lines);
        TranscriptTailer tailer(url(), quint64(lines.size()), bigWindow, bigWindow);
        // An offset equal to the file size is valid and means "all read". It must not be treated
        // like one beyond the end, or the whole file would be delivered again.
        QVERIFY(readAll(tailer).isEmpty());
        QCOMPARE(tailer.offset(), quint64(lines.size()));
    }

    void lineLongerThanTheChunk()
    {
        const QByteArray line = userPrompt(u"s1"_s, u"p1"_s, QString(500, u'a'));
        writeFile(transcript(), line + '\n' + userPrompt(u"s1"_s, u"p2"_s, u"b"_s) + '\n');
        // With a chunk of 16 bytes the first line spans more than 30 chunks and has to be pieced
        // together before it can be parsed.
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, 16);
        const TranscriptBatch all = joined(readAll(tailer));
        QCOMPARE(promptIDs(all), (QStringList{u"p1"_s, u"p2"_s}));
        // A long prompt is cut to 220 characters: 219 of the text and the ellipsis.
        QCOMPARE(all.prompts[0].text, QString(219, u'a') + u'\u2026');
    }

    void windowStartingInsideALine()
    {
        const QByteArray first = userPrompt(u"s1"_s, u"p1"_s, u"one"_s);
        const QByteArray second = userPrompt(u"s1"_s, u"p2"_s, u"two"_s);
        const QByteArray third = userPrompt(u"s1"_s, u"p3"_s, u"three"_s);
        writeFile(transcript(), first + '\n' + second + '\n' + third + '\n');
        // The window cuts the second line: its rest is skipped, and the look-back finds it.
        TranscriptTailer cut(url(), std::nullopt, quint64(third.size() + 10), bigWindow);
        // The third line and its line feed take all but 9 bytes of the window, so it begins inside
        // the second line. The look-back prompt p2 leads the batch, p3 follows from the window,
        // and p2 comes once more in a closing batch of its own.
        QCOMPARE(promptIDs(joined(readAll(cut))), (QStringList{u"p2"_s, u"p3"_s, u"p2"_s}));
        // A window that begins just after a line feed loses no line.
        TranscriptTailer whole(url(), std::nullopt, quint64(second.size() + third.size() + 2), bigWindow);
        // Here the window begins at the first byte of the second line, so p2 is read normally and
        // the look-back goes on to p1, which again comes first and last.
        QCOMPARE(promptIDs(joined(readAll(whole))), (QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p1"_s}));
    }

    void longTranscriptReadFromItsTail()
    {
        const quint64 size = 10000000;
        const quint64 windowStart = size - bigWindow;
        QCOMPARE(windowStart, 5805696u);
        QByteArray content;
        content += userPrompt(u"s1"_s, u"p-old"_s, u"older prompt"_s, 1) + '\n';
        // Stops 300 bytes short of the window, and the next line is over 400 bytes long, so it
        // must cross the window's start.
        fillTo(content, qsizetype(windowStart) - 300);
        // The line the window begins inside is a prompt: the look-back finds it, the tail read skips it.
        content += userPrompt(u"s1"_s, u"p-edge"_s, u"edge prompt "_s + QString(400, u'e'), 2) + '\n';
        // Makes sure the prompt really straddles the start. If it ended earlier, the test would no
        // longer cover a cut line.
        QVERIFY(quint64(content.size()) > windowStart);
        fillTo(content, 8000000);
        content += userPrompt(u"s1"_s, u"p-new"_s, u"newer prompt"_s, 3) + '\n';
        fillTo(content, qsizetype(size));
        QCOMPARE(quint64(content.size()), size);
        writeFile(transcript(), content);

        // The window of 4194304 bytes is four chunks of 1048576, which gives the four batches from
        // the window.
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, 1048576);
        const QList<TranscriptBatch> batches = readAll(tailer);
        QCOMPARE(batches.size(), 5);  // four chunks of the window, and the look-back prompt once more
        for (const TranscriptBatch& batch : batches) {
            QVERIFY(!batch.prompts.isEmpty());
            QCOMPARE(batch.prompts[0].id, u"p-edge"_s);
            // "edge prompt " has 12 characters, and 207 more make the 219 kept before the
            // ellipsis. The text comes from the full line, although the window holds just its end.
            QCOMPARE(batch.prompts[0].text, u"edge prompt "_s + QString(207, u'e') + u'\u2026');
            // The prompt keeps the time of its own line, however late in the file the batch
            // carrying it was read.
            QCOMPARE(batch.prompts[0].at, at(2, 0));
        }
        QCOMPARE(batches.last().prompts.size(), 1);
        // The closing batch repeats the prompt and reports no session. The line lies before the
        // window and is not a new sighting.
        QVERIFY(batches.last().sessions.isEmpty());
        QCOMPARE(promptIDs(joined(batches)).count(u"p-new"_s), 1);
        // The look-back ends at the nearest prompt before the window, so the older one at the
        // start of the file does not appear.
        QCOMPARE(promptIDs(joined(batches)).count(u"p-old"_s), 0);
        QCOMPARE(promptIDs(joined(batches)).count(u"p-edge"_s), 5);
        QCOMPARE(tailer.offset(), size);

        // Later reads go on from the offset, without looking back.
        append(transcript(), userPrompt(u"s1"_s, u"p-more"_s, u"more"_s) + '\n');
        QCOMPARE(promptIDs(joined(readAll(tailer))), QStringList{u"p-more"_s});
    }

    void lookBackFindsTheNearestPrompt()
    {
        // Prompts lie before the window, the nearest more than one look-back step before it; lines with a
        // tool result are never taken for prompts.
        QByteArray content;
        content += userPrompt(u"s1"_s, u"p1"_s, u"first"_s) + '\n';
        fillTo(content, 1000000);
        content += userPrompt(u"s1"_s, u"p2"_s, u"second"_s) + '\n';
        fillTo(content, 2500000);
        // Lies nearer to the window than p2 and carries the prompt ID p3. Taking it for a prompt
        // would give p3 in the batches below.
        content += toolResult(u"s1"_s, u"t1"_s, {"QUJD"}, u"p3"_s) + '\n';
        fillTo(content, 4500000);
        content += toolCall(u"s1"_s, u"t2"_s, u"Bash"_s, u"/x"_s) + '\n';
        // Makes the file exactly one window longer than 4500000 bytes, so the window starts at the
        // tool call above. The nearest prompt, p2, lies about 3.5 million bytes before it.
        fillTo(content, 4500000 + qsizetype(bigWindow));
        writeFile(transcript(), content);
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        const QList<TranscriptBatch> batches = readAll(tailer);
        // The chunk is as large as the window, so there is one batch from the window and one for
        // the look-back prompt.
        QCOMPARE(batches.size(), 2);
        QCOMPARE(promptIDs(batches[0]), QStringList{u"p2"_s});
        QCOMPARE(promptIDs(batches[1]), QStringList{u"p2"_s});
    }

    void lookBackTitles()
    {
        // Renames lie far before the end: the newest custom title and agent name before the window come
        // first in the first batch, and a title in the window still comes after them.
        QByteArray content;
        content += titleLine(u"s1"_s, SessionTitle::Kind::custom, u"Old name"_s) + '\n';
        fillTo(content, 1000000);
        content += titleLine(u"s1"_s, SessionTitle::Kind::agentName, u"helper"_s) + '\n';
        fillTo(content, 3000000);
        content += titleLine(u"s1"_s, SessionTitle::Kind::custom, u"Renamed"_s) + '\n';
        content += titleLine(u"s1"_s, SessionTitle::Kind::ai, u"Generated"_s) + '\n';
        // The window will start at 10000000 - 4194304 = 5805696, so the titles above lie before it
        // and the next two lines inside it.
        fillTo(content, 9000000);
        content += titleLine(u"s1"_s, SessionTitle::Kind::custom, u"Newest"_s) + '\n';
        content += userPrompt(u"s1"_s, u"p1"_s, u"in the window"_s) + '\n';
        fillTo(content, 10000000);
        writeFile(transcript(), content);

        TranscriptTailer tailer(url(), std::nullopt, bigWindow, 1048576);
        const QList<TranscriptBatch> batches = readAll(tailer);
        QCOMPARE(batches.size(), 4);  // no look-back prompt: no extra batch
        QStringList texts;
        for (const SessionTitle& title : joined(batches).titles) {
            QCOMPARE(title.slug, u"p1"_s);
            texts.append(title.text);
        }
        // "Old name" gives way to the newer custom title, and "Generated" is missing because the
        // look-back gathers custom titles and agent names, not generated ones.
        QCOMPARE(texts, (QStringList{u"helper"_s, u"Renamed"_s, u"Newest"_s}));
        // The two earlier titles open the first batch. "Newest" lies more than three chunks into
        // the window and arrives with the fourth, so a reader applying titles in order ends on the
        // right name.
        QCOMPARE(batches[0].titles.size(), 2);
        QCOMPARE(promptIDs(joined(batches)), QStringList{u"p1"_s});
    }

    void lookBackMemoryIsCapped()
    {
        // Far before the window lie the titles, the prompt and then a line longer than the look-back
        // gathers: the line is skipped, the prompt and titles are still found, and the bytes held at once
        // stay under the cap rather than growing with the distance read back.
        QByteArray content;
        content += titleLine(u"s1"_s, SessionTitle::Kind::agentName, u"helper"_s) + '\n';
        content += titleLine(u"s1"_s, SessionTitle::Kind::custom, u"Renamed"_s) + '\n';
        fillTo(content, 500000);
        content += userPrompt(u"s1"_s, u"p-far"_s, u"far back"_s) + '\n';
        fillTo(content, 1000000);
        // Stands between the window and the prompt, so the look-back meets it first and has to get
        // past it without holding it whole.
        content += filler(TranscriptTailer::lookBackLineLimit + 100000) + '\n';
        fillTo(content, 30000000);
        fillTo(content, 30000000 + qsizetype(bigWindow));
        writeFile(transcript(), content);

        TranscriptTailer tailer(url(), std::nullopt, bigWindow, 1048576);
        const QList<TranscriptBatch> batches = readAll(tailer);
        QVERIFY(!batches.isEmpty());
        // The closing batch with the look-back prompt shows that the search went on beyond the
        // overlong line, almost 30 million bytes back.
        QCOMPARE(promptIDs(batches.last()), QStringList{u"p-far"_s});
        QStringList texts;
        for (const SessionTitle& title : batches[0].titles)
            texts.append(title.text);
        // The titles lie even further back than the prompt, so finding the prompt must not end the
        // search for them.
        QCOMPARE(texts, (QStringList{u"helper"_s, u"Renamed"_s}));
        // Shows that the look-back recorded a peak at all. A value of 0 would pass the upper bound
        // below without proving anything.
        QVERIFY(tailer.lookBackPeakBytes() > 0);
        QVERIFY2(tailer.lookBackPeakBytes() <= TranscriptTailer::lookBackMemoryCap,
                 qPrintable(QString::number(tailer.lookBackPeakBytes())));

        // Once the prompt is found only short lines are gathered: titles far beyond a long line.
        QByteArray titled = titleLine(u"s1"_s, SessionTitle::Kind::custom, u"Early"_s) + '\n';
        fillTo(titled, 200000);
        // Read backwards from the window, the prompt below comes first, then this line, then the
        // title. By the time the long line is met, the smaller limit for title lines applies.
        titled += filler(TranscriptTailer::lookBackTitleLineLimit * 4) + '\n';
        titled += userPrompt(u"s1"_s, u"p-near"_s, u"near"_s) + '\n';
        fillTo(titled, 20000000);
        fillTo(titled, 20000000 + qsizetype(bigWindow));
        writeFile(transcript(u"p1/s2.jsonl"_s), titled);
        TranscriptTailer second(url(u"p1/s2.jsonl"_s), std::nullopt, bigWindow, 1048576);
        const QList<TranscriptBatch> more = readAll(second);
        QVERIFY(!more.isEmpty());
        QCOMPARE(promptIDs(more.last()), QStringList{u"p-near"_s});
        QCOMPARE(more[0].titles.size(), 1);
        QCOMPARE(more[0].titles[0].text, u"Early"_s);
        // The bound is one look-back chunk plus 4096 bytes. Gathering the long line in front of
        // the prompt would show up here as a higher peak.
        QVERIFY(second.lookBackPeakBytes() <= TranscriptTailer::lookBackChunk + 4096);
    }

    void lookBackTitlesWithoutLines()
    {
        // The window holds no complete line: the titles found before it still arrive, once.
        QByteArray content = titleLine(u"s1"_s, SessionTitle::Kind::custom, u"Renamed"_s) + '\n';
        fillTo(content, 200000);
        // Has no line feed, so the last 100000 bytes are one unfinished line. The file is 300000
        // bytes long and the window of 50000 begins at 250000, in the middle of it.
        content += filler(100000);
        writeFile(transcript(), content);
        TranscriptTailer tailer(url(), std::nullopt, 50000, 8192);
        const QList<TranscriptBatch> batches = readAll(tailer);
        // Without a complete line there is no batch to attach the titles to, so they get one of
        // their own, although reading in chunks of 8192 takes several steps.
        QCOMPARE(batches.size(), 1);
        QCOMPARE(batches[0].titles.size(), 1);
        QCOMPARE(batches[0].titles[0].text, u"Renamed"_s);

        // The unfinished line the window began inside is read whole once finished, with what follows.
        QCOMPARE(tailer.offset(), 200000u);
        const QByteArray image = toolResult(u"s1"_s, u"t1"_s, {"QUJD"});
        // The first line feed ends the long line at byte 300000, so the image line starts at
        // 300001. Had the offset stayed at 250000, the tailer would have resumed in the middle of
        // a line.
        append(transcript(), "\n" + image + '\n');
        const TranscriptBatch next = joined(readAll(tailer));
        QCOMPARE(next.candidates.size(), 1);
        QCOMPARE(tailer.offset(), quint64(300001 + image.size() + 1));
    }

    void readPairing()
    {
        writeFile(transcript(), toolCall(u"s1"_s, u"t1"_s, u"Read"_s, u"/x/shot.png"_s) + '\n');
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        const TranscriptBatch first = joined(readAll(tailer));
        QVERIFY(first.candidates.isEmpty());
        // The call is remembered but gives no candidate by itself. The pairing has to outlast this
        // read, because the result may be written much later.
        QVERIFY(tailer.awaitsToolResults());

        append(transcript(), toolResult(u"s1"_s, u"t1"_s, {"iVBORw0KGgo="}, u"p1"_s, 0, 5) + '\n');
        const TranscriptBatch second = joined(readAll(tailer));
        QVERIFY(!tailer.awaitsToolResults());
        QCOMPARE(second.candidates.size(), 1);
        const Candidate& c = second.candidates[0];
        QCOMPARE(c.source, Source::transcript);
        // The path comes from the call, matched by the tool ID t1, since the result carries the
        // image alone. A paired Read image is known by this path and so has no capture ID.
        QCOMPARE(c.readPath, u"/x/shot.png"_s);
        QCOMPARE(c.captureID, std::nullopt);
        QCOMPARE(c.sessionID, u"s1"_s);
        QCOMPARE(c.slug, u"p1"_s);
        QCOMPARE(c.promptID, u"p1"_s);
        QCOMPARE(c.createdAt, at(0, 5));
        // The tailer knows when the line was written and leaves the arrival time open.
        QCOMPARE(c.arrivedAt, std::nullopt);
        const auto* payload = std::get_if<Candidate::Base64>(&c.payload);
        QVERIFY(payload);
        // The image stays base64 text here. Reading lines and decoding images are separate steps.
        QCOMPARE(payload->text, QByteArray("iVBORw0KGgo="));
        QCOMPARE(payload->fileExtension, u"png"_s);
    }

    // Once answered calls are forgotten, a call still awaiting its result pairs as before, and an answered
    // one no longer does (its next image is numbered like an unknown call's).
    void forgettingAnsweredCallsKeepsTheAwaitedOnes()
    {
        writeFile(transcript(), toolCall(u"s1"_s, u"t1"_s, u"Read"_s, u"/x/first.png"_s) + '\n' +
                                    toolCall(u"s1"_s, u"t2"_s, u"Read"_s, u"/x/second.png"_s) + '\n' +
                                    toolResult(u"s1"_s, u"t1"_s, {"QUJD"}) + '\n');
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        QCOMPARE(joined(readAll(tailer)).candidates.size(), 1);
        // Both calls are still remembered although t1 has its result. Being answered does not
        // remove a call; forgetAnswered does.
        QCOMPARE(tailer.rememberedToolUses(), 2);
        tailer.forgetAnswered();
        QCOMPARE(tailer.rememberedToolUses(), 1);
        QVERIFY(tailer.awaitsToolResults());

        // The awaited call is answered first, then the forgotten one a second time, so one read
        // shows both outcomes.
        append(transcript(), toolResult(u"s1"_s, u"t2"_s, {"REVG"}) + '\n' +
                                 toolResult(u"s1"_s, u"t1"_s, {"R0hJ"}) + '\n');
        const TranscriptBatch later = joined(readAll(tailer));
        QCOMPARE(later.candidates.size(), 2);
        QCOMPARE(later.candidates[0].readPath, u"/x/second.png"_s);
        QCOMPARE(later.candidates[1].readPath, std::nullopt);
        // With its call forgotten the image cannot be traced to /x/first.png, and its name is
        // built from the tool ID and its place in the result.
        QCOMPARE(later.candidates[1].captureID, u"t1#0"_s);
        QVERIFY(!tailer.awaitsToolResults());
        tailer.forgetAnswered();
        // The second result for t1 must not bring it back into memory, and t2 can be dropped now
        // that it has its result.
        QCOMPARE(tailer.rememberedToolUses(), 0);
    }

    void captureIdentifiers()
    {
        writeFile(transcript(), toolCall(u"s1"_s, u"t1"_s, u"Bash"_s, u"/x/a.png"_s) + '\n' +
                                    toolResult(u"s1"_s, u"t1"_s, {"QUJD", "REVG"}) + '\n' +
                                    toolResult(u"s1"_s, u"t1"_s, {"R0hJ"}) + '\n' +
                                    toolResult(u"s1"_s, u"t7"_s, {"SktM"}) + '\n');
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        const TranscriptBatch batch = joined(readAll(tailer));
        QStringList ids;
        for (const Candidate& c : batch.candidates) {
            // The call names /x/a.png, but it is a Bash call. A path is taken as the image's
            // source for Read calls, so these images get capture IDs.
            QCOMPARE(c.readPath, std::nullopt);
            // The "~" stands in for a missing ID, so that a failure shows its position in the list
            // instead of a shorter list.
            ids.append(c.captureID.value_or(u"~"_s));
        }
        // The images of one result are numbered; a later line starts again; an unknown call still names it.
        QCOMPARE(ids, (QStringList{u"t1#0"_s, u"t1#1"_s, u"t1#0"_s, u"t7#0"_s}));
    }

    void artifactPaths()
    {
        // Three cases in turn: the path is taken from the call; the result brings its own path,
        // which wins; and the call is unknown, so there is no path.
        writeFile(transcript(),
                  toolCall(u"s1"_s, u"t1"_s, u"Publish"_s, u"/x/page.html"_s) + '\n' +
                      artifactResult(u"s1"_s, u"t1"_s, u"https://example.com/a"_s) + '\n' +
                      artifactResult(u"s1"_s, u"t1"_s, u"https://example.com/a"_s, u"/y/own.html"_s) + '\n' +
                      artifactResult(u"s1"_s, u"t9"_s, u"https://example.com/a"_s) + '\n');
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        const TranscriptBatch batch = joined(readAll(tailer));
        QCOMPARE(batch.candidates.size(), 3);
        // std::get throws if the candidate holds an image instead, so this checks the kind of
        // payload as well.
        const auto info = [&](int i) { return std::get<ArtifactInfo>(batch.candidates[i].payload); };
        QCOMPARE(info(0),
                 (ArtifactInfo{u"a1"_s, QUrl(u"https://example.com/a"_s), u"Chart"_s, u"/x/page.html"_s}));
        QCOMPARE(info(1).path, u"/y/own.html"_s);
        QCOMPARE(info(2).path, std::nullopt);
        // An artifact is known by what its payload holds. The path of the call goes there and not
        // into the fields used for images.
        QCOMPARE(batch.candidates[0].captureID, std::nullopt);
        QCOMPARE(batch.candidates[0].readPath, std::nullopt);
    }

    void sightings()
    {
        QJsonObject first{{u"type"_s, u"user"_s},
                          {u"sessionId"_s, u"s1"_s},
                          {u"cwd"_s, u"/a"_s},
                          {u"gitBranch"_s, u"main"_s},
                          {u"timestamp"_s, u"2025-06-01T12:00:00Z"_s}};
        QJsonObject second{
            {u"type"_s, u"user"_s}, {u"sessionId"_s, u"s1"_s}, {u"timestamp"_s, u"2025-06-01T12:00:05Z"_s}};
        QJsonObject other{{u"type"_s, u"user"_s},
                          {u"sessionId"_s, u"s2"_s},
                          {u"cwd"_s, u"/b"_s},
                          {u"timestamp"_s, u"2025-06-01T11:00:00Z"_s}};
        // A line without a time cannot say when the session was seen, so s3 gives no sighting. The
        // title line for s4 below gives none either.
        QJsonObject untimed{{u"type"_s, u"user"_s}, {u"sessionId"_s, u"s3"_s}};
        writeFile(transcript(), jsonLine(first) + '\n' + jsonLine(other) + '\n' + jsonLine(second) + '\n' +
                                    jsonLine(untimed) + '\n' +
                                    titleLine(u"s4"_s, SessionTitle::Kind::ai, u"Title"_s) + '\n');
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        const QList<TranscriptBatch> batches = readAll(tailer);
        QCOMPARE(batches.size(), 1);
        const TranscriptBatch& batch = batches[0];
        QCOMPARE(batch.sessions.size(), 2);
        // Two lines of s1 become one sighting: the time is the later 12:00:05, while the folder
        // and branch come from the 12:00:00 line because the later one has neither.
        QCOMPARE(batch.sessions[0],
                 (SessionSighting{u"s1"_s, u"p1"_s, u"/a"_s, u"main"_s, at(0, 5), batch.fileCreated}));
        // s2 was seen at 11:00:00, an hour before s1, but stands second: sightings keep the order
        // in which sessions first appear in the file.
        QCOMPARE(batch.sessions[1],
                 (SessionSighting{u"s2"_s, u"p1"_s, u"/b"_s, std::nullopt,
                                  Date::fromUnix(lineTime(0, 0) - 3600), batch.fileCreated}));
        QCOMPARE(batch.titles, (QList<SessionTitle>{{u"s4"_s, SessionTitle::Kind::ai, u"Title"_s, u"p1"_s}}));
        // The file's creation time, where the file system records one.
        const QDateTime born = QFileInfo(transcript()).birthTime();
        // birthTime is invalid on file systems that keep no creation time, and then there is
        // nothing to compare with.
        if (born.isValid()) {
            QVERIFY(batch.fileCreated);
            // QDateTime holds whole milliseconds, so the two values may differ slightly even when
            // they come from the same file time.
            QVERIFY(std::abs(*batch.fileCreated - Date::fromDateTime(born)) < 0.01);
        }
    }

    void mergedSightingKeepsTheLaterTime()
    {
        const SessionSighting older{u"s"_s, u"a"_s, u"/a"_s, u"main"_s, at(0, 9), std::nullopt};
        const SessionSighting newer{u"s"_s, u"b"_s, std::nullopt, u"dev"_s, at(0, 1), at(0, 0)};
        // The sighting merged is called on wins wherever it has a value (slug b, branch dev,
        // creation time), and its missing folder is filled in from the other. The time is the
        // exception: the later one is kept, here 0:09 from the argument.
        QCOMPARE(newer.merged(older),
                 (SessionSighting{u"s"_s, u"b"_s, u"/a"_s, u"dev"_s, at(0, 9), at(0, 0)}));
    }

    void slugs()
    {
        QCOMPARE(TranscriptTailer::slugOf(u"/h/projects/p1/s1.jsonl"_s), u"p1"_s);
        // A sub-agent's file lies two levels deeper but belongs to the same project, so its slug
        // is the project's folder and not "subagents".
        QCOMPARE(TranscriptTailer::slugOf(u"/h/projects/p1/s1/subagents/a.jsonl"_s), u"p1"_s);
        // The file does not exist and has not been read: the slug is known from the path as soon
        // as the tailer is made.
        QCOMPARE(TranscriptTailer(url(u"p2/s1/subagents/a.jsonl"_s), std::nullopt, 1, 1).slug(), u"p2"_s);
        // A bare file name has no folder to take a slug from and gives an empty one.
        QCOMPARE(TranscriptTailer::slugOf(u"x.jsonl"_s), QString());
    }

    void toolCallMemoryIsCut()
    {
        QByteArray content;
        // The loop includes 4000, so 4001 calls are written, none with a result.
        for (int i = 0; i <= 4000; ++i)
            content += toolCall(u"s1"_s, u"t%1"_s.arg(i), u"Read"_s, u"/x/%1.png"_s.arg(i)) + '\n';
        writeFile(transcript(), content);
        TranscriptTailer tailer(url(), std::nullopt, 1u << 30, bigWindow);
        readAll(tailer);
        QVERIFY(tailer.awaitsToolResults());

        // t0 to t2000 are forgotten: their results no longer pair. The newest 2,000 still do.
        append(transcript(), toolResult(u"s1"_s, u"t2000"_s, {"QUJD"}) + '\n' +
                                 toolResult(u"s1"_s, u"t2001"_s, {"QUJD"}) + '\n');
        const TranscriptBatch batch = joined(readAll(tailer));
        QCOMPARE(batch.candidates.size(), 2);
        // t2000 is the newest call that was dropped and t2001 the oldest that was kept, so the
        // pair pins the cut to the exact entry.
        QCOMPARE(batch.candidates[0].captureID, u"t2000#0"_s);
        QCOMPARE(batch.candidates[0].readPath, std::nullopt);
        QCOMPARE(batch.candidates[1].readPath, u"/x/2001.png"_s);

        // Answering the newest 2,000 leaves nothing waiting.
        QByteArray results;
        // Starts at 2002 because t2001 got its result above. These results hold no images, which
        // shows that a result answers its call even when it yields no candidate.
        for (int i = 2002; i <= 4000; ++i)
            results += toolResult(u"s1"_s, u"t%1"_s.arg(i), {}) + '\n';
        append(transcript(), results);
        readAll(tailer);
        QVERIFY(!tailer.awaitsToolResults());
    }

    void titlesInTheTail()
    {
        QByteArray content = titleLine(u"s1"_s, SessionTitle::Kind::custom, u"Far"_s) + '\n';
        fillTo(content, 600000);
        writeFile(transcript(), content);
        // The title lies at the start of 600000 bytes, outside the stretch at the end of the file
        // that is searched by default.
        QVERIFY(TranscriptTailer::titles(url()).isEmpty());

        // A title line cut by the start of the range is not found; one inside it is, with the slug.
        const qsizetype cutAt = content.size();
        content += titleLine(u"s1"_s, SessionTitle::Kind::agentName, u"Cut"_s) + '\n';
        content += titleLine(u"s1"_s, SessionTitle::Kind::ai, u"Near"_s) + '\n';
        // The file then ends 262144 + 5 bytes after cutAt. The default range of 262144 bytes thus
        // begins 5 bytes into the line titled "Cut" and misses it, while "Near" follows whole.
        fillTo(content, cutAt + 262144 + 5);
        writeFile(transcript(), content);
        const QList<SessionTitle> titles = TranscriptTailer::titles(url());
        QCOMPARE(titles, (QList<SessionTitle>{{u"s1"_s, SessionTitle::Kind::ai, u"Near"_s, u"p1"_s}}));
        // A range larger than the file covers all of it, so the far, the cut and the near title
        // are all found.
        QCOMPARE(TranscriptTailer::titles(url(), 100000000).size(), 3);
        QVERIFY(TranscriptTailer::titles(url(u"p1/none.jsonl"_s)).isEmpty());
    }

    void overlongLinesAreSkipped()
    {
        QList<QString> logged;
        Log::setSink([&](Log::Category, Log::Level, const QString& message) { logged.append(message); });
        const QByteArray a = userPrompt(u"s1"_s, u"p1"_s, u"a"_s) + '\n';
        const QByteArray longLine = userPrompt(u"s1"_s, u"p-long"_s, QString(5000, u'z'));
        const QByteArray b = userPrompt(u"s1"_s, u"p2"_s, u"b"_s) + '\n';
        writeFile(transcript(), a + longLine + '\n' + b);
        // Chunks of 256 bytes and a line limit of 1000: the long line of over 5000 bytes passes
        // the limit after a few chunks, with most of it still to come.
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, 256, 1000);
        QCOMPARE(promptIDs(joined(readAll(tailer))), (QStringList{u"p1"_s, u"p2"_s}));
        // The line spans about twenty chunks but is reported once, when it is given up and not for
        // each piece.
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged[0].contains(u"1000"_s));

        // One being written across reads is dropped as it comes, and the lines after it are read.
        TranscriptTailer growing(url(u"p1/s2.jsonl"_s), std::nullopt, bigWindow, 256, 1000);
        // Stops 3000 bytes into the long line, already past the limit but without a line feed.
        writeFile(transcript(u"p1/s2.jsonl"_s), a + longLine.first(3000));
        QCOMPARE(promptIDs(joined(readAll(growing))), QStringList{u"p1"_s});
        // An ordinary unfinished line holds the offset at its start. This one is given up, so the
        // offset moves past the bytes dropped and they are not read again.
        QCOMPARE(growing.offset(), quint64(a.size() + 3000));
        append(transcript(u"p1/s2.jsonl"_s), longLine.sliced(3000) + '\n' + b);
        // The tailer has to remember that it is still inside a dropped line. Otherwise the
        // remaining 2000 or so bytes would look like the start of a new one.
        QCOMPARE(promptIDs(joined(readAll(growing))), QStringList{u"p2"_s});
        QCOMPARE(growing.offset(), quint64(a.size() + longLine.size() + 1 + b.size()));
        // The sink writes to the local list by reference, so it is taken off before that list goes
        // out of scope.
        Log::setSink({});
    }

    void notARegularFile()
    {
        QDir().mkpath(projects + u"/p1"_s);
        // Opening a named pipe to read normally waits until someone opens it to write. Here nobody
        // does, so a tailer that opened it like a file would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(transcript()).constData(), 0600), 0);
        TranscriptTailer tailer(url(), std::nullopt, bigWindow, bigWindow);
        QVERIFY(readAll(tailer).isEmpty());
        // A pipe is treated like a missing transcript: no batch and no offset, so nothing could be
        // stored for it.
        QCOMPARE(tailer.offset(), std::nullopt);
        QVERIFY(TranscriptTailer::titles(url()).isEmpty());
    }

    void realTranscript()
    {
        // Lines as the agent writes them: records without sessions, text the user never typed, tool
        // results carried twice, renames, an unfinished last line.
        const QString name = u"-home-dev-shop/3f2c9a1e-5b7d-4c2a-9e1f-0a1b2c3d4e5f.jsonl"_s;
        // The copy is placed in a folder named like a real project, since the slug is taken from
        // the path and not from the lines.
        writeFile(transcript(name),
                  readFile(fixture(u"transcripts/3f2c9a1e-5b7d-4c2a-9e1f-0a1b2c3d4e5f.jsonl"_s)));
        TranscriptTailer tailer(url(name), std::nullopt, bigWindow, bigWindow);
        const QList<TranscriptBatch> batches = readAll(tailer);
        QCOMPARE(batches.size(), 1);
        const TranscriptBatch& batch = batches[0];

        // Lines without a session and repeated lines of the same session all come down to this one
        // sighting.
        QCOMPARE(batch.sessions.size(), 1);
        QCOMPARE(batch.sessions[0].id, u"3f2c9a1e-5b7d-4c2a-9e1f-0a1b2c3d4e5f"_s);
        QCOMPARE(batch.sessions[0].slug, u"-home-dev-shop"_s);
        QCOMPARE(batch.sessions[0].cwd, u"/home/dev/shop"_s);
        QCOMPARE(batch.sessions[0].branch, u"fix/button"_s);
        QCOMPARE(batch.sessions[0].at, Date::fromUnix(1748768584.0));  // 09:03:04

        QCOMPARE(promptIDs(batch), (QStringList{u"p1"_s, u"p2"_s}));
        QCOMPARE(batch.prompts[0].text, u"Take a screenshot of the login page"_s);
        QCOMPARE(batch.prompts[1].text, u"Now publish the page"_s);
        // The quarter second shows that fractions in the timestamps are kept: this is 09:02:00.25.
        QCOMPARE(batch.prompts[1].at, Date::fromUnix(1748768520.25));

        // One image from a Read call, two from a single Bash result and one artifact. Results that
        // the file carries twice are counted once.
        QCOMPARE(batch.candidates.size(), 4);
        QCOMPARE(batch.candidates[0].readPath, u"/home/dev/shop/shots/login.png"_s);
        QCOMPARE(batch.candidates[1].captureID, u"toolu_bash1#0"_s);
        QCOMPARE(batch.candidates[2].captureID, u"toolu_bash1#1"_s);
        QCOMPARE(std::get<Candidate::Base64>(batch.candidates[2].payload).fileExtension, u"jpg"_s);
        QCOMPARE(std::get<ArtifactInfo>(batch.candidates[3].payload),
                 (ArtifactInfo{u"art-42"_s, QUrl(u"https://claude.ai/public/artifacts/art-42"_s),
                               u"Login page"_s, u"/home/dev/shop/dist/login.html"_s}));
        // The artifact belongs to the prompt that was current when it was published, the second
        // one.
        QCOMPARE(batch.candidates[3].promptID, u"p2"_s);
        QVERIFY(!tailer.awaitsToolResults());

        QCOMPARE(batch.titles.size(), 2);
        QCOMPARE(batch.titles[0].text, u"Login colours"_s);
        QCOMPARE(batch.titles[1].kind, SessionTitle::Kind::ai);

        // The unfinished line is read once its line feed is written.
        append(transcript(name), "\n");
        const TranscriptBatch last = joined(readAll(tailer));
        QCOMPARE(promptIDs(last), QStringList{u"p4"_s});
        QCOMPARE(last.prompts[0].text, u"Thanks, ship it"_s);
    }
};

VIREKO_TEST(TranscriptTailerTest)
#include "TranscriptTailerTest.moc"
