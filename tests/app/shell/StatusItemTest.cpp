// The tray item: its menu follows every change without waiting for the menu to open, each row runs its
// command, and a new icon comes with a new menu.
#include "app/shell/StatusItem.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace vireko;

namespace {

// Separators become "-", so one list comparison checks the rows, their order and their grouping.
QStringList titles(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Matches the whole text, so "Show Shelf" does not find "Show Shelf (1 new)". Returns null when no
// row matches.
QAction* row(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

// The fields play the application's state. The hooks read them at the time of the call, so a test
// changes a field and then lets the item ask again.
class StatusItemTest : public QObject {
    Q_OBJECT
    int unread_ = 0;
    // An empty value means that no update is available.
    std::optional<QString> update_;
    bool feedback_ = false;
    QStringList ran_;

    StatusItem::Hooks hooks()
    {
        StatusItem::Hooks h;
        h.unread = [this] { return unread_; };
        h.updateVersion = [this] { return update_; };
        h.hasFeedbackAddress = [this] { return feedback_; };
        // Command hooks just append their name, so ran_ shows which commands ran and in what
        // order.
        h.toggleShelf = [this] { ran_ << "toggle"; };
        h.showUpdate = [this] { ran_ << "update"; };
        h.settings = [this] { ran_ << "settings"; };
        h.checkForUpdates = [this] { ran_ << "check"; };
        h.feedback = [this] { ran_ << "feedback"; };
        h.quit = [this] { ran_ << "quit"; };
        return h;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function. They share one object, so values from an
    // earlier test would otherwise carry over.
    void init()
    {
        unread_ = 0;
        update_.reset();
        feedback_ = false;
        ran_.clear();
    }

    void followsChanges()
    {
        StatusItem item(hooks());
        QVERIFY(!item.menu());
        item.setVisible(true);
        QVERIFY(item.menu());
        QCOMPARE(titles(item.menu()),
                 (QStringList{"Show Shelf", "-", "Settings…", "Check for Updates…", "-", "Quit Vireko"}));
        QCOMPARE(item.tray()->toolTip(), QStringLiteral("Vireko"));
        QCOMPARE(row(item.menu(), "Settings…")->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        QCOMPARE(row(item.menu(), "Quit Vireko")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        // Setting the fields notifies nobody; refresh() is what makes the item read them. An
        // unread count of 1 becomes "(1 new)", and the version "1.4" brings a row and a separator
        // of its own at the top.
        unread_ = 1;
        update_ = QStringLiteral("1.4");
        feedback_ = true;
        item.refresh();
        QCOMPARE(titles(item.menu()),
                 (QStringList{"Update to Vireko 1.4…", "-", "Show Shelf (1 new)", "-", "Settings…",
                              "Check for Updates…", "Send Feedback…", "-", "Quit Vireko"}));
        QCOMPARE(item.tray()->toolTip(), QStringLiteral("Vireko, update available"));

        // Nothing changed: the rows stay the very same actions.
        QAction* first = item.menu()->actions().first();
        item.refresh();
        // Compares pointers, not texts: a menu rebuilt with equal rows would hold other actions
        // and fail here.
        QCOMPARE(item.menu()->actions().first(), first);
    }

    void rowsRunTheirCommands()
    {
        // Set before the item is shown, so the optional rows are there from the start. The unread
        // count stays 0, which keeps the title plain "Show Shelf".
        update_ = QStringLiteral("2.0");
        feedback_ = true;
        StatusItem item(hooks());
        item.setVisible(true);
        for (const char* title : {"Update to Vireko 2.0…", "Show Shelf", "Settings…", "Check for Updates…",
                                  "Send Feedback…", "Quit Vireko"})
            row(item.menu(), QString::fromUtf8(title))->trigger();
        QCOMPARE(ran_, (QStringList{"update", "toggle", "settings", "check", "feedback", "quit"}));
    }

    void paletteChangeRedrawsTheIcon()
    {
        StatusItem item(hooks());
        item.setVisible(true);
        // The cache key stands for the icon's content. It must survive a refresh without changes
        // and differ once the icon is drawn anew.
        const qint64 before = item.tray()->icon().cacheKey();
        item.refresh();
        QCOMPARE(item.tray()->icon().cacheKey(), before);
        const QPalette old = QApplication::palette();
        QPalette dark = old;
        dark.setColor(QPalette::WindowText, Qt::white);
        // There is no refresh() between this and the check, so the item has to react to the
        // palette change itself. The old palette is put back because it applies to the whole
        // application.
        QApplication::setPalette(dark);
        QVERIFY(item.tray()->icon().cacheKey() != before);
        QApplication::setPalette(old);
    }

    void hiddenAndShownAgain()
    {
        StatusItem item(hooks());
        item.setVisible(true);
        // A QPointer turns null when its object is deleted. It is checked with no event loop in
        // between, so hiding must delete the menu at once.
        QPointer<QMenu> old = item.menu();
        item.setVisible(false);
        QVERIFY(!item.isVisible());
        QVERIFY(old.isNull());
        // Refreshing while hidden reads nothing and makes nothing.
        item.refresh();
        QVERIFY(!item.menu());
        // Changed while hidden and without a refresh(): showing the item has to read the count
        // anew.
        unread_ = 3;
        item.setVisible(true);
        QVERIFY(item.menu());
        QCOMPARE(titles(item.menu()).first(), QStringLiteral("Show Shelf (3 new)"));
        // Asking again for what already is changes nothing.
        QMenu* current = item.menu();
        // A second menu here would leave anyone holding the first one with a stale pointer.
        item.setVisible(true);
        QCOMPARE(item.menu(), current);
    }
};

VIREKO_TEST(StatusItemTest)
#include "StatusItemTest.moc"
