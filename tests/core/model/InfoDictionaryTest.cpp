// The build's information dictionary: where it lies, and what a missing or damaged file gives.
#include "core/model/InfoDictionary.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class InfoDictionaryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsStringsOnlyAsStrings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(InfoDictionary::fileName);
        test::writeFile(path, R"({"CFBundleShortVersionString": "1.4", "CFBundleVersion": 27,
                                  "VirekoFeedbackEmail": ""})");
        const InfoDictionary info = InfoDictionary::read(path);
        QCOMPARE(info.string(InfoDictionary::shortVersionKey), u"1.4"_s);
        // A number is a value but not a string.
        QVERIFY(info.value(InfoDictionary::buildKey).has_value());
        QVERIFY(!info.string(InfoDictionary::buildKey).has_value());
        QCOMPARE(info.string(InfoDictionary::feedbackKey), QString());
        QVERIFY(!info.value(InfoDictionary::appcastKey).has_value());
    }

    void unusableFilesGiveAnEmptyDictionary_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("damaged") << QByteArray(R"({"CFBundleVersion": "2")");
        QTest::newRow("array") << QByteArray(R"(["CFBundleVersion"])");
        QTest::newRow("empty file") << QByteArray();
    }
    void unusableFilesGiveAnEmptyDictionary()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"vireko-bundle.json"_s);
        test::writeFile(path, bytes);
        QVERIFY(InfoDictionary::read(path).isEmpty());
        QVERIFY(InfoDictionary::read(dir.filePath(u"missing.json"_s)).isEmpty());
    }

    void liesInTheInstallFolderAboveTheProgram()
    {
        QCOMPARE(InfoDictionary::pathFor(u"/home/me/.local/opt/Vireko/bin"_s),
                 u"/home/me/.local/opt/Vireko/vireko-bundle.json"_s);
    }
};

VIREKO_TEST(InfoDictionaryTest)
#include "InfoDictionaryTest.moc"
