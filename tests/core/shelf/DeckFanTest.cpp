// The fanned deck: clicks, folds, changes of the shelf and the layers Escape peels off.
#include "core/shelf/DeckFan.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

using Step = DeckFan::EscapeStep;

class DeckFanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void smallAndSelectedDecksAreFanned()
    {
        DeckFan fan;
        QVERIFY(fan.isFanned(u"t"_s, 1, false));
        QVERIFY(fan.isFanned(u"t"_s, 0, false));
        QVERIFY(!fan.click(u"t"_s, 1, false));
        QCOMPARE(fan, DeckFan());
        QVERIFY(fan.isFanned(u"t"_s, 3, true));
        QVERIFY(!fan.click(u"t"_s, 3, true));
        QVERIFY(!fan.isFanned(u"t"_s, 3, false));  // the selection left it
    }

    void clicks()
    {
        DeckFan fan;
        QVERIFY(fan.click(u"t"_s, 3, false));
        QCOMPARE(fan.clickedOpen, u"t"_s);
        QVERIFY(fan.isFanned(u"t"_s, 3, false));
        QVERIFY(!fan.click(u"t"_s, 3, false));  // the second click opens the item
        QVERIFY(fan.click(u"u"_s, 2, false));
        QVERIFY(!fan.isFanned(u"t"_s, 3, false));
        QVERIFY(!fan.click(u"v"_s, 1, false));
        QVERIFY(!fan.click(u"w"_s, 4, true));
        QCOMPARE(fan.clickedOpen, u"u"_s);
    }

    void escapePeelsOneLayerPerPress()
    {
        DeckFan fan;
        fan.click(u"t"_s, 3, false);
        QCOMPARE(fan.escape(true, true), Step::closePreview);
        QCOMPARE(fan.clickedOpen, u"t"_s);
        QCOMPARE(fan.escape(false, true), Step::clearSelection);
        QCOMPARE(fan.clickedOpen, u"t"_s);
        QCOMPARE(fan.escape(false, false), Step::collapseDeck);
        QVERIFY(!fan.clickedOpen);
        QCOMPARE(fan.escape(false, false), Step::nothing);
        QCOMPARE(fan.escape(true, false), Step::closePreview);
    }

    void foldsAndChanges()
    {
        DeckFan fan{u"t"_s};
        fan.fold(u"other"_s, {u"x"_s, u"y"_s});
        QCOMPARE(fan.clickedOpen, u"t"_s);
        fan.fold(u"s1"_s, {u"x"_s, u"t"_s});
        QVERIFY(!fan.clickedOpen);

        fan = DeckFan{u"t"_s};
        fan.fold(u"t"_s, {});
        QVERIFY(!fan.clickedOpen);

        fan = DeckFan{u"t"_s};
        fan.itemsChanged({u"t"_s, u"u"_s});
        QCOMPARE(fan.clickedOpen, u"t"_s);
        fan.itemsChanged({u"u"_s});
        QVERIFY(!fan.clickedOpen);

        fan = DeckFan{u"t"_s};
        fan.itemsChanged({});
        QVERIFY(!fan.clickedOpen);

        fan = DeckFan{u"t"_s};
        fan.close();
        QCOMPARE(fan, DeckFan());
    }
};

VIREKO_TEST(DeckFanTest)
#include "DeckFanTest.moc"
