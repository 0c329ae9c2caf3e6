// Stored key combinations written as a desktop's preferred shortcut trigger.
#include "core/settings/ShortcutTrigger.h"
#include "core/model/KeyTable.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

class ShortcutTriggerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void triggers_data()
    {
        QTest::addColumn<qint64>("keyCode");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QString>("trigger");  // empty: none
        constexpr qint64 ctrl = KeyTable::carbonControl, alt = KeyTable::carbonOption,
                         shift = KeyTable::carbonShift, super = KeyTable::carbonCommand;
        QTest::newRow("default") << qint64(49) << ctrl + alt << "CTRL+ALT+space";
        QTest::newRow("all four, in order") << qint64(40) << super + shift + alt + ctrl << "CTRL+ALT+SHIFT+LOGO+k";
        QTest::newRow("digit") << qint64(18) << super << "LOGO+1";
        QTest::newRow("function key") << qint64(96) << super << "LOGO+F5";
        QTest::newRow("punctuation") << qint64(47) << ctrl << "CTRL+period";
        QTest::newRow("arrow") << qint64(126) << ctrl + shift << "CTRL+SHIFT+Up";
        QTest::newRow("caps lock bit is left out") << qint64(36) << ctrl + KeyTable::carbonCapsLock << "CTRL+Return";
        QTest::newRow("unnamed key") << qint64(110) << ctrl << "";
    }
    void triggers()
    {
        QFETCH(qint64, keyCode);
        QFETCH(qint64, modifiers);
        QFETCH(QString, trigger);
        QCOMPARE(ShortcutTrigger::fromStored(keyCode, modifiers).value_or(QString()), trigger);
    }
};

VIREKO_TEST(ShortcutTriggerTest)
#include "ShortcutTriggerTest.moc"
