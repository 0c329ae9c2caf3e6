// Where a folder picker opens for a start folder that is gone, or a file.
#include "core/model/NearestFolder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class NearestFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walksUpToAnExistingFolder()
    {
        QTemporaryDir dir;
        const QString claude = dir.filePath(u".claude"_s);
        test::writeFile(claude + u"/projects/notes.txt"_s, "x");
        QCOMPARE(nearestExistingFolder(claude), claude);
        QCOMPARE(nearestExistingFolder(claude + u"/gone"_s), claude);
        QCOMPARE(nearestExistingFolder(claude + u"/gone/deeper/"_s), claude);
        QCOMPARE(nearestExistingFolder(claude + u"/projects/notes.txt"_s), claude + u"/projects"_s);
        QCOMPARE(nearestExistingFolder(u"/no-such-folder-here/x"_s), u"/"_s);
        QCOMPARE(nearestExistingFolder(u"/"_s), u"/"_s);
    }
};

VIREKO_TEST(NearestFolderTest)
#include "NearestFolderTest.moc"
