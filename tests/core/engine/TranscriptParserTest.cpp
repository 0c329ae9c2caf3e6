// The transcript line parser: prefilters, records of every kind of line, timestamps and image helpers.
#include "core/engine/TranscriptParser.h"
#include "tests/core/engine/TranscriptLineCases.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>

using namespace vireko;
using namespace Qt::StringLiterals;

class TranscriptParserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        for (const test::LineCase& c : test::transcriptLineCases())
            QTest::newRow(c.name) << c.line << c.expected;
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        QCOMPARE(test::describe(TranscriptParser::record(line)), expected);
        // Parsed in place, with other bytes after the line, the result is the same.
        QByteArray padded = line + "\n{\"type\":\"user\"}" + QByteArray(TranscriptParser::padding, 'x');
        QCOMPARE(test::describe(
                     TranscriptParser::record(QByteArrayView(padded).first(line.size()), padded.size())),
                 expected);
    }

    void textLineIsItsUtf8()
    {
        const QString line = QString::fromUtf8(test::userPrompt(u"s1"_s, u"p1"_s, u"Grüße"_s));
        QCOMPARE(TranscriptParser::record(line)->promptText, u"Grüße"_s);
    }

    void prefilters()
    {
        QVERIFY(TranscriptParser::mayContainImage("{\"type\":\"image\"}"));
        QVERIFY(!TranscriptParser::mayContainImage("{\"type\": \"image\"}"));
        QVERIFY(TranscriptParser::mayBeTitle("{\"type\":\"ai-title\"}"));
        QVERIFY(!TranscriptParser::mayBeTitle("{\"type\":\"user\"}"));
        QVERIFY(TranscriptParser::mayBeInteresting("{\"type\":\"custom-title\"}"));
        QVERIFY(TranscriptParser::mayBeInteresting("[\"tool_use\"]"));
        QVERIFY(!TranscriptParser::mayBeInteresting("{\"tool_use_id\":\"t1\"}"));
        QVERIFY(!TranscriptParser::mayBeInteresting(""));
    }

    // The one-pass prefilter finds exactly the lines that hold one of its patterns anywhere: at the start,
    // at the very end, after a run of quotation marks, behind base64, and not a pattern cut short by the end.
    void prefilterMatchesEverySearchAlone_data()
    {
        QTest::addColumn<QByteArray>("line");
        const QByteArray patterns[] = {"\"type\":\"user\"", "\"tool_use\"", "\"type\":\"queued_command\"",
                                       "\"type\":\"ai-title\"", "\"type\":\"custom-title\"",
                                       "\"type\":\"agent-name\""};
        for (const QByteArray& pattern : patterns) {
            QTest::addRow("alone %s", pattern.constData()) << pattern;
            QTest::addRow("at the end %s", pattern.constData()) << QByteArray("{\"a\":\"b\",") + pattern;
            QTest::addRow("after quotes %s", pattern.constData()) << QByteArray("\"\"\"\"t\"") + pattern + "}";
            QTest::addRow("cut short %s", pattern.constData()) << pattern.chopped(1);
            QTest::addRow("behind base64 %s", pattern.constData())
                << QByteArray("{\"data\":\"") + QByteArray(5000, 'A') + "\"," + pattern + "}";
        }
        QTest::newRow("near misses") << QByteArray("{\"type\":\"users\",\"tool_use_id\":\"t\",\"type\":\"image\"}");
        QTest::newRow("a lone quotation mark") << QByteArray("\"");
        QTest::newRow("ends in a quote and t") << QByteArray("{\"a\":1,\"t");
        QTest::newRow("no quotation mark") << QByteArray(3000, 't');
    }
    void prefilterMatchesEverySearchAlone()
    {
        QFETCH(QByteArray, line);
        bool expected = false;
        for (const char* pattern : {"\"type\":\"user\"", "\"tool_use\"", "\"type\":\"queued_command\""})
            expected = expected || line.contains(pattern);
        expected = expected || TranscriptParser::mayBeTitle(line);
        QCOMPARE(TranscriptParser::mayBeInteresting(line), expected);
        // The same line inside a larger buffer: nothing past its end is looked at.
        const QByteArray padded = line + "\"type\":\"user\"";
        QCOMPARE(TranscriptParser::mayBeInteresting(QByteArrayView(padded).first(line.size())), expected);
    }

    void longPromptIsSummarised()
    {
        const QString text = QString(300, u'a');
        auto record = TranscriptParser::record(test::userPrompt(u"s1"_s, u"p1"_s, text));
        QCOMPARE(record->promptText, QString(219, u'a') + u'\u2026');
    }

    void timestamps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("unix");  // NaN for no date
        const double none = std::nan("");
        QTest::newRow("fraction, Z") << QByteArray("2025-06-01T12:34:56.789Z") << 1748781296.789;
        QTest::newRow("no fraction, Z") << QByteArray("2025-06-01T12:34:56Z") << 1748781296.0;
        QTest::newRow("offset") << QByteArray("2025-06-01T14:34:56+02:00") << 1748781296.0;
        QTest::newRow("negative offset, fraction")
            << QByteArray("2025-06-01T11:04:56.5-01:30") << 1748781296.5;
        QTest::newRow("microseconds") << QByteArray("2025-06-01T12:34:56.123456Z") << 1748781296.123456;
        QTest::newRow("nanoseconds cut") << QByteArray("2025-06-01T12:34:56.123456789Z") << 1748781296.123456;
        QTest::newRow("leap day") << QByteArray("2024-02-29T00:00:00Z") << 1709164800.0;
        QTest::newRow("last second of a year") << QByteArray("1999-12-31T23:59:59Z") << 946684799.0;
        QTest::newRow("no leap day") << QByteArray("2025-02-29T00:00:00Z") << none;
        QTest::newRow("blank for T") << QByteArray("2025-06-01 12:34:56Z") << none;
        QTest::newRow("lower-case t") << QByteArray("2025-06-01t12:34:56Z") << none;
        QTest::newRow("no zone") << QByteArray("2025-06-01T12:34:56") << none;
        QTest::newRow("no zone, fraction") << QByteArray("2025-06-01T12:34:56.789") << none;
        QTest::newRow("date alone") << QByteArray("2025-06-01") << none;
        QTest::newRow("number") << QByteArray("1748781296") << none;
        QTest::newRow("empty fraction") << QByteArray("2025-06-01T12:34:56.Z") << none;
        QTest::newRow("hour 24") << QByteArray("2025-06-01T24:00:00Z") << none;
        QTest::newRow("month 13") << QByteArray("2025-13-01T00:00:00Z") << none;
        QTest::newRow("offset without colon") << QByteArray("2025-06-01T12:34:56+0200") << none;
        QTest::newRow("short offset") << QByteArray("2025-06-01T12:34:56+02") << none;
        QTest::newRow("trailing text") << QByteArray("2025-06-01T12:34:56Zx") << none;
        QTest::newRow("empty") << QByteArray() << none;
    }
    void timestamps()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, unix);
        const std::optional<Date> date = TranscriptParser::timestamp(text);
        if (std::isnan(unix)) {
            QVERIFY(!date);
        } else {
            QVERIFY(date);
            QVERIFY2(std::abs(date->unixSeconds() - unix) < 1e-6,
                     qPrintable(QString::number(date->unixSeconds(), 'f')));
        }
    }

    void images()
    {
        QVERIFY(TranscriptParser::images(QString::fromUtf8(test::userPrompt(u"s1"_s, u"p1"_s, u"hi"_s)))
                    .isEmpty());
        const QString line = QString::fromUtf8(test::toolResult(u"s1"_s, u"t1"_s, {"QUJD"}));
        const QList<TranscriptImage> images = TranscriptParser::images(line);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images[0].base64, QByteArray("QUJD"));
        QCOMPARE(images[0].toolUseID, u"t1"_s);
        QCOMPARE(images[0].data(), QByteArray("ABC"));
    }

    void imageData_data()
    {
        QTest::addColumn<QByteArray>("base64");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("padded") << QByteArray("QUI=") << QByteArray("AB");
        QTest::newRow("two pads") << QByteArray("QQ==") << QByteArray("A");
        QTest::newRow("unpadded") << QByteArray("QUI") << QByteArray();
        QTest::newRow("line break") << QByteArray("QUJD\nQUJD") << QByteArray();
        QTest::newRow("url alphabet") << QByteArray("-_-_") << QByteArray();
        QTest::newRow("pad inside") << QByteArray("QQ==QUJD") << QByteArray();
    }
    void imageData()
    {
        QFETCH(QByteArray, base64);
        QFETCH(QByteArray, bytes);
        TranscriptImage image;
        image.base64 = base64;
        QCOMPARE(image.data(), bytes);
    }

    void fileExtensions_data()
    {
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpeg") << u"image/jpeg"_s << u"jpg"_s;
        QTest::newRow("gif") << u"image/gif"_s << u"gif"_s;
        QTest::newRow("webp") << u"image/webp"_s << u"webp"_s;
        QTest::newRow("png") << u"image/png"_s << u"png"_s;
        QTest::newRow("JPEG in capitals") << u"image/JPEG"_s << u"png"_s;
        QTest::newRow("unknown") << u"image/avif"_s << u"png"_s;
    }
    void fileExtensions()
    {
        QFETCH(QString, mediaType);
        QFETCH(QString, extension);
        TranscriptImage image;
        image.mediaType = mediaType;
        QCOMPARE(image.fileExtension(), extension);
    }

    void titleKinds()
    {
        for (SessionTitle::Kind kind : SessionTitle::allKinds)
            QCOMPARE(SessionTitle::kindFromRaw(SessionTitle::rawValue(kind)), kind);
        QCOMPARE(SessionTitle::kindFromRaw(u"title"), std::nullopt);
        QCOMPARE(SessionTitle::textKey(SessionTitle::Kind::custom), u"customTitle"_s);
    }

    void hugeLineGivesItsBuffersBack()
    {
        // A line beyond what the parser keeps, then an ordinary one: both read.
        const QByteArray big = QByteArray(70 << 20, 'A');
        auto record = TranscriptParser::record(test::toolResult(u"s1"_s, u"t1"_s, {big}));
        QVERIFY(record);
        QCOMPARE(record->images.size(), 1);
        QCOMPARE(record->images[0].base64.size(), big.size());
        QCOMPARE(TranscriptParser::record(test::userPrompt(u"s1"_s, u"p1"_s, u"next"_s))->promptText,
                 u"next"_s);
    }
};

VIREKO_TEST(TranscriptParserTest)
#include "TranscriptParserTest.moc"
