// The display style choice: raw values and the migration of the retired per-display list.
#include "core/model/DisplayStyleChoice.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

// Checks the text form of the display style and how an older list of per-display styles is reduced
// to one choice. Parsing is strict and rejects retired or misspelt values, whereas migration
// accepts some retired ones and always ends with a choice in these rows. The last test covers
// comparison and the notch default.
class DisplayStyleChoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("parsed");  // empty: none
        QTest::newRow("notch") << u"notch"_s << u"notch"_s;
        QTest::newRow("left") << u"pill-left"_s << u"pill-left"_s;
        QTest::newRow("bottom") << u"pill-bottom"_s << u"pill-bottom"_s;
        QTest::newRow("right") << u"pill-right"_s << u"pill-right"_s;
        // "pill-top" and "dock" are no longer valid values here, but migrate still turns both into
        // the bottom pill.
        QTest::newRow("top") << u"pill-top"_s << QString();
        QTest::newRow("dock") << u"dock"_s << QString();
        // Matching is case-sensitive, so a capital anywhere makes the value unknown.
        QTest::newRow("case") << u"Notch"_s << QString();
        QTest::newRow("pill case") << u"pill-Left"_s << QString();
        QTest::newRow("pill-") << u"pill-"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("capitals") << u"PILL-BOTTOM"_s << QString();
    }
    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(QString, parsed);
        const auto choice = DisplayStyleChoice::fromRawValue(raw);
        // Writing the parsed choice out again must give the same text, so this checks both
        // directions at once.
        QCOMPARE(choice ? choice->rawValue() : QString(), parsed);
    }

    void migrate_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("expected");
        // With nothing to migrate the result is the default, the notch.
        QTest::newRow("empty") << QStringList{} << u"notch"_s;
        QTest::newRow("notch only") << QStringList{u"notch"_s, u"notch"_s} << u"notch"_s;
        // The dock decides even though a left pill stands before it in the list.
        QTest::newRow("dock wins") << QStringList{u"pill-left"_s, u"dock"_s} << u"pill-bottom"_s;
        QTest::newRow("top is bottom") << QStringList{u"pill-top"_s} << u"pill-bottom"_s;
        // The order of the list does not matter. The pills are compared by their text, bottom
        // before left before right, so the left one wins although it comes second.
        QTest::newRow("first sorted pill") << QStringList{u"pill-right"_s, u"pill-left"_s} << u"pill-left"_s;
        QTest::newRow("bottom before left")
            << QStringList{u"pill-right"_s, u"pill-left"_s, u"pill-bottom"_s} << u"pill-bottom"_s;
        // Unknown texts are skipped without ending the search, including one that has the pill
        // prefix but no known side.
        QTest::newRow("junk passed over")
            << QStringList{u"banana"_s, u"pill-x"_s, u"pill-right"_s} << u"pill-right"_s;
    }
    void migrate()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        QCOMPARE(DisplayStyleChoice::migrate(texts).rawValue(), expected);
    }

    void equality()
    {
        QVERIFY(DisplayStyleChoice::notch() == DisplayStyleChoice::defaultChoice());
        // Two pills are equal only if their sides are, not merely because both are pills.
        QVERIFY(DisplayStyleChoice::pill(PillSide::left) != DisplayStyleChoice::pill(PillSide::right));
        QVERIFY(DisplayStyleChoice::pill(PillSide::left).isPill());
        QVERIFY(!DisplayStyleChoice::notch().isPill());
    }
};

VIREKO_TEST(DisplayStyleChoiceTest)
#include "DisplayStyleChoiceTest.moc"
