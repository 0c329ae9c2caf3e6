// The compare viewer's texts: version label, details, prompt, strip times, captions and accessibility.
#include "core/compare/CompareText.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<vireko::CompareEntry>)

namespace {

const QTimeZone utc = QTimeZone::utc();
// 2026-06-01 14:05:09 UTC.
const Date at140509 = Date::fromUnix(1780322709);
const Date now = at140509 + 3 * 3600;

CompareEntry version(int id, Date date, std::optional<Size> pixels = std::nullopt,
                     std::optional<QString> prompt = std::nullopt)
{
    return CompareEntry{id, QUrl::fromLocalFile(u"/v/%1.png"_s.arg(id)), date, std::move(prompt), pixels};
}

}  // namespace

class CompareTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionLabel_data()
    {
        QTest::addColumn<QList<CompareEntry>>("entries");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        const Date a = at140509 - 600;
        QTest::newRow("today, minutes apart")
            << QList{version(0, a - 60), version(1, at140509), version(2, at140509 + 120)} << 1
            << u"Version 2 of 3  \u00B7  14:05"_s;
        QTest::newRow("newest of three") << QList{version(0, a - 60), version(1, a), version(2, at140509)}
                                         << 2 << u"Version 3 of 3  \u00B7  14:05"_s;
        QTest::newRow("same minute shows seconds") << QList{version(0, at140509), version(1, at140509 + 42)}
                                                   << 1 << u"Version 2 of 2  \u00B7  14:05:51"_s;
        // 14:05:59 and 14:06:00 fall in different minutes.
        QTest::newRow("adjacent minutes, no seconds")
            << QList{version(0, at140509 + 50), version(1, at140509 + 51)} << 0
            << u"Version 1 of 2  \u00B7  14:05"_s;
        QTest::newRow("earlier day shows the date")
            << QList{version(0, at140509 - 86400), version(1, at140509)} << 0
            << u"Version 1 of 2  \u00B7  31 May 2026, 14:05"_s;
        QTest::newRow("earlier day, same minute")
            << QList{version(0, at140509 - 86400), version(1, at140509 - 86400 + 3)} << 1
            << u"Version 2 of 2  \u00B7  31 May 2026, 14:05:12"_s;
        QTest::newRow("no entries") << QList<CompareEntry>{} << 0 << QString();
        QTest::newRow("index outside") << QList{version(0, a)} << 1 << QString();
        QList<CompareEntry> many;
        for (int i = 0; i < 1200; ++i)
            many.append(version(i, at140509 + 60.0 * i - 60 * 1199));
        QTest::newRow("no digit grouping") << many << 1199 << u"Version 1200 of 1200  \u00B7  14:05"_s;
    }
    void versionLabel()
    {
        QFETCH(QList<CompareEntry>, entries);
        QFETCH(int, index);
        QFETCH(QString, label);
        QCOMPARE(CompareText::versionLabel(entries, index, now, utc), label);
    }

    void details_data()
    {
        QTest::addColumn<std::optional<Size>>("earlier");
        QTest::addColumn<std::optional<Size>>("shown");
        QTest::addColumn<QString>("details");
        const std::optional<Size> none;
        QTest::newRow("same size") << std::optional(Size{1600, 1200}) << std::optional(Size{1600, 1200})
                                   << u"1600\u00D71200"_s;
        QTest::newRow("grown") << std::optional(Size{800, 600}) << std::optional(Size{1600, 1200})
                               << u"800\u00D7600 \u2192 1600\u00D71200"_s;
        QTest::newRow("only the height differs")
            << std::optional(Size{800, 600}) << std::optional(Size{800, 601})
            << u"800\u00D7600 \u2192 800\u00D7601"_s;
        QTest::newRow("earlier unknown") << none << std::optional(Size{1600, 1200}) << u"1600\u00D71200"_s;
        QTest::newRow("shown unknown") << std::optional(Size{800, 600}) << none << u" "_s;
        QTest::newRow("zero width") << none << std::optional(Size{0, 10}) << u" "_s;
        QTest::newRow("fractions cut") << none << std::optional(Size{1024.9, 768.2}) << u"1024\u00D7768"_s;
    }
    void details()
    {
        QFETCH(std::optional<Size>, earlier);
        QFETCH(std::optional<Size>, shown);
        QFETCH(QString, details);
        const QList entries{version(0, now, earlier), version(1, now, shown)};
        QCOMPARE(CompareText::detailText(entries, 1), details);
    }

    void detailsAtTheEnds()
    {
        const QList entries{version(0, now, Size{800, 600}), version(1, now, Size{1600, 1200})};
        QCOMPARE(CompareText::detailText(entries, 0), u"800\u00D7600"_s);
        QCOMPARE(CompareText::detailText(entries, 2), u" "_s);
        QCOMPARE(CompareText::detailText({}, 0), u" "_s);
    }

    void promptAndStrip()
    {
        const QList entries{version(0, at140509, {}, u"Make the logo bigger"_s), version(1, at140509 + 42)};
        QCOMPARE(CompareText::promptLine(entries, 0), u"\u201CMake the logo bigger\u201D"_s);
        QCOMPARE(CompareText::promptLine(entries, 1), QString());
        QVERIFY(CompareText::sharesMinute(entries));
        // The strip never shows a date, only the time, with seconds when minutes are shared.
        const CompareEntry yesterday = version(0, at140509 - 86400);
        QCOMPARE(CompareText::stripTime(yesterday, false, utc), u"14:05"_s);
        QCOMPARE(CompareText::stripTime(yesterday, true, utc), u"14:05:09"_s);
        QVERIFY(!CompareText::sharesMinute({version(0, at140509)}));
        QVERIFY(!CompareText::sharesMinute({}));
    }

    void captionsAndAccessibility()
    {
        QCOMPARE(CompareText::versionTag(0), u"v1"_s);
        QCOMPARE(CompareText::differenceCaption(2), u"v2 vs v3"_s);
        QCOMPARE(CompareText::stepLabel(u"chart.png"_s, 1, 3), u"chart.png, version 2 of 3"_s);
        // A title's own markers are text, never places for the numbers.
        QCOMPARE(CompareText::stepLabel(u"version %3 of %2"_s, 2, 5), u"version %3 of %2, version 3 of 5"_s);
        QCOMPARE(CompareText::wipeLabel(1), u"Swipe between version 1 and 2"_s);
        QCOMPARE(CompareText::differenceLabel(1), u"Difference between version 1 and 2"_s);
        QCOMPARE(CompareText::stripValue(1, 4), u"2 of 4"_s);
        QCOMPARE(CompareText::wipeValue(0.999), u"99 percent"_s);
        QCOMPARE(CompareText::wipeValue(0.25), u"25 percent"_s);
        QCOMPARE(CompareText::wipeValue(1), u"100 percent"_s);
        QCOMPARE(CompareText::adjustWipe(0.95, 0.1), 1.0);
        QCOMPARE(CompareText::adjustWipe(0.05, -0.1), 0.0);
    }
};

VIREKO_TEST(CompareTextTest)
#include "CompareTextTest.moc"
