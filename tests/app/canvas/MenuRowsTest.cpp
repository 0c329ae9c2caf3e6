// Counted and destructive menu rows as they are drawn: the count after its title in a lighter colour than the
// title, two spaces on, and a row that deletes in red; plain rows as the toolkit draws them.
#include "app/canvas/MenuRows.h"
#include "tests/support/TestRegistry.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

struct Ink {
    int column = 0;
    int darkest = 255;  // lightness of the darkest pixel in the column
};

// The columns of a row where text is drawn, grouped into words: runs of inked columns with less than `gap`
// blank columns between them. Each word keeps its first column and its darkest lightness.
QList<Ink> words(const QImage& image, const QRect& row, int gap)
{
    // The row's own background: its commonest colour.
    QHash<QRgb, int> counts;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(common)) common = it.key();
    const QColor background = QColor::fromRgb(common);
    QList<Ink> found;
    int blank = gap;
    for (int x = row.left(); x <= row.right(); ++x) {
        int darkest = 255;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - background.lightness()) > 40 || std::abs(c.red() - c.green()) > 60)
                darkest = std::min(darkest, c.lightness());
        }
        if (darkest == 255) {
            ++blank;
            continue;
        }
        if (blank >= gap) found.append({x, darkest});
        found.last().darkest = std::min(found.last().darkest, darkest);
        blank = 0;
    }
    return found;
}

bool hasRed(const QImage& image, const QRect& row)
{
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.red() - c.green() > 80 && c.red() - c.blue() > 60) return true;
        }
    return false;
}

}  // namespace

class MenuRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsAreLighterThanTheirTitleAndDeletingRowsAreRed()
    {
        QMenu menu;
        MenuRows::use(&menu);
        QAction* counted = menu.addAction(u"Images"_s);
        MenuRows::setCount(counted, u"Images"_s, 12);
        QAction* plain = menu.addAction(u"Images  12"_s);
        QAction* remove = menu.addAction(u"Delete All Items"_s);
        MenuRows::setDestructive(remove);
        QAction* other = menu.addAction(u"Quit Vireko"_s);
        menu.setAttribute(Qt::WA_DontShowOnScreen);
        menu.show();
        const QImage image = menu.grab().toImage().scaled(menu.size());

        // Accessibility reads the whole row.
        QCOMPARE(counted->text(), u"Images  12"_s);
        QCOMPARE(MenuRows::count(counted), std::optional<int>(12));
        QVERIFY(!MenuRows::count(plain));

        const int space = menu.fontMetrics().horizontalAdvance(u' ');
        // Inside the menu's frame, which runs along the first row's top.
        const auto inside = [&](QAction* action) { return menu.actionGeometry(action).adjusted(3, 2, -3, -2); };
        const QList<Ink> countedWords = words(image, inside(counted), space + 1);
        const QList<Ink> plainWords = words(image, inside(plain), space + 1);
        QCOMPARE(countedWords.size(), 2);
        QCOMPARE(plainWords.size(), 2);
        // Where the title and the count are, as the plain row of the same text has them.
        QVERIFY(std::abs(countedWords[0].column - plainWords[0].column) <= 1);
        QVERIFY(std::abs(countedWords[1].column - plainWords[1].column) <= 3);
        // The title as dark as a plain title; the count clearly lighter than the same digits in a plain row.
        QVERIFY(std::abs(countedWords[0].darkest - plainWords[0].darkest) <= 20);
        QVERIFY2(countedWords[1].darkest > plainWords[1].darkest + 40,
                 qPrintable(u"plain %1, counted %2"_s.arg(plainWords[1].darkest).arg(countedWords[1].darkest)));

        QVERIFY(hasRed(image, inside(remove)));
        QVERIFY(!hasRed(image, inside(other)));
        QVERIFY(!hasRed(image, inside(counted)));
    }

    void aDisabledDeletingRowIsNotRed()
    {
        QMenu menu;
        MenuRows::use(&menu);
        QAction* remove = menu.addAction(u"Delete All Items"_s);
        MenuRows::setDestructive(remove);
        remove->setEnabled(false);
        menu.setAttribute(Qt::WA_DontShowOnScreen);
        menu.show();
        const QImage image = menu.grab().toImage().scaled(menu.size());
        QVERIFY(!hasRed(image, menu.actionGeometry(remove)));
        QVERIFY(!words(image, menu.actionGeometry(remove), 4).isEmpty());
    }
};

VIREKO_TEST(MenuRowsTest)
#include "MenuRowsTest.moc"
