// The welcome window's place text per display style, its steps height and its first-run check.
#include "core/model/WelcomeText.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

// Checks the welcome window's pointer hint, its steps height and whether it is still due. The hint
// is tested as a table, with place() running once per row of place_data(). The style travels
// through QTest's columns and QFETCH as a QVariant, which is why its type is declared to the
// meta-type system here.
Q_DECLARE_METATYPE(vireko::DisplayStyleChoice)

class WelcomeTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void place_data()
    {
        QTest::addColumn<DisplayStyleChoice>("style");
        QTest::addColumn<bool>("anyNotch");
        QTest::addColumn<QString>("title");
        QTest::newRow("pill left") << DisplayStyleChoice::pill(PillSide::left) << false
                                   << "Move your pointer to the pill on the left edge";
        // The only pill row with a notched screen present: the pill's text must not give way to
        // the notch's.
        QTest::newRow("pill bottom") << DisplayStyleChoice::pill(PillSide::bottom) << true
                                     << "Move your pointer to the pill on the bottom edge";
        QTest::newRow("pill right") << DisplayStyleChoice::pill(PillSide::right) << false
                                    << "Move your pointer to the pill on the right edge";
        // This row and the next differ only in the flag, so the flag alone decides between the two
        // notch texts.
        QTest::newRow("notch without a notched screen")
            << DisplayStyleChoice::notch() << false << "Move your pointer to the top of the screen";
        QTest::newRow("notch with a notched screen")
            << DisplayStyleChoice::notch() << true << "Move your pointer to the notch";
    }
    void place()
    {
        QFETCH(DisplayStyleChoice, style);
        QFETCH(bool, anyNotch);
        QFETCH(QString, title);
        QCOMPARE(WelcomeText::tryTitle(style, anyNotch), title);
    }

    void stepsHeight()
    {
        QCOMPARE(WelcomeText::stepsHeight(true), 252);
        QCOMPARE(WelcomeText::stepsHeight(false), 176);
    }

    void due()
    {
        QTemporaryDir dir;
        // No file exists yet, so the first check covers a missing key.
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        QVERIFY(WelcomeText::isDue(defaults));
        defaults.set(QStringLiteral("shownWelcome"), QStringLiteral("yes"));
        QVERIFY(WelcomeText::isDue(defaults));  // not a flag
        defaults.set(QStringLiteral("shownWelcome"), false);
        QVERIFY(WelcomeText::isDue(defaults));
        // Of the states tried, only a stored boolean true ends the welcome; a missing key, a text
        // and false leave it due.
        defaults.set(QStringLiteral("shownWelcome"), true);
        QVERIFY(!WelcomeText::isDue(defaults));
    }
};

VIREKO_TEST(WelcomeTextTest)
#include "WelcomeTextTest.moc"
