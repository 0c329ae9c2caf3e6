// Unpacking the update archive: a good archive comes out whole, a hostile one is refused and writes
// nothing outside the destination.
#include "core/update/UpdateArchive.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;
using Member = UpdateArchive::Member;

Q_DECLARE_METATYPE(QList<vireko::UpdateArchive::Member>)

class UpdateArchiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodArchiveKeepsModesAndLinks()
    {
        QTemporaryDir dir;
        const auto zip =
            UpdateArchive::zip({Member::directory(u"Vireko"_s), Member::directory(u"Vireko/bin"_s),
                                Member::file(u"Vireko/bin/vireko"_s, "#!/bin/sh\n", 0755),
                                Member::file(u"Vireko/notes.txt"_s, "hello", 0600),
                                Member::symlink(u"Vireko/bin/run"_s, u"vireko"_s),
                                Member::symlink(u"Vireko/up"_s, u"bin/../notes.txt"_s)});
        QVERIFY(zip);
        writeFile(dir.path() + u"/a.zip"_s, *zip);
        QDir().mkpath(dir.path() + u"/out"_s);
        QVERIFY(UpdateArchive::unpack(dir.path() + u"/a.zip"_s, dir.path() + u"/out"_s));
        const QString top = dir.path() + u"/out/Vireko"_s;
        QCOMPARE(readFile(top + u"/bin/vireko"_s), QByteArray("#!/bin/sh\n"));
        QVERIFY(QFileInfo(top + u"/bin/vireko"_s).isExecutable());
        QCOMPARE(QFileInfo(top + u"/notes.txt"_s).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(QFileInfo(top + u"/bin/run"_s).symLinkTarget(), top + u"/bin/vireko"_s);
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QList<Member>>("members");
        const Member top = Member::directory(u"Vireko"_s);
        QTest::newRow("dot-dot") << QList<Member>{top, Member::file(u"Vireko/../x"_s, "evil")};
        QTest::newRow("leading dot-dot") << QList<Member>{Member::file(u"../x"_s, "evil")};
        QTest::newRow("absolute path") << QList<Member>{top, Member::file(u"/x"_s, "evil")};
        QTest::newRow("link out by dot-dot")
            << QList<Member>{top, Member::symlink(u"Vireko/out"_s, u"../../x"_s)};
        QTest::newRow("link to the archive root")
            << QList<Member>{top, Member::symlink(u"Vireko/out"_s, u"../Other"_s)};
        QTest::newRow("absolute link") << QList<Member>{top, Member::symlink(u"Vireko/out"_s, u"/tmp"_s)};
        QTest::newRow("write through a link") << QList<Member>{top, Member::directory(u"Vireko/real"_s),
                                                               Member::symlink(u"Vireko/l"_s, u"real"_s),
                                                               Member::file(u"Vireko/l/x"_s, "through")};
    }
    void hostileArchives()
    {
        QFETCH(QList<Member>, members);
        QTemporaryDir dir;
        const auto zip = UpdateArchive::zip(members);
        QVERIFY(zip);
        writeFile(dir.path() + u"/a.zip"_s, *zip);
        const QString out = dir.path() + u"/deep/out"_s;
        QDir().mkpath(out);
        QVERIFY(!UpdateArchive::unpack(dir.path() + u"/a.zip"_s, out));
        QVERIFY(!QFileInfo::exists(dir.path() + u"/deep/x"_s));
        QVERIFY(!QFileInfo::exists(dir.path() + u"/x"_s));
        QVERIFY(!QFileInfo::exists(u"/x"_s));
        QVERIFY(!QFileInfo::exists(out + u"/Vireko/real/x"_s));
    }

    void truncatedArchiveIsRefused()
    {
        QTemporaryDir dir;
        const auto zip = UpdateArchive::zip(
            {Member::directory(u"Vireko"_s), Member::file(u"Vireko/big"_s, QByteArray(100000, 'v'))});
        QVERIFY(zip);
        writeFile(dir.path() + u"/a.zip"_s, zip->left(zip->size() / 2));
        QVERIFY(!UpdateArchive::unpack(dir.path() + u"/a.zip"_s, dir.path()));
    }
};

VIREKO_TEST(UpdateArchiveTest)
#include "UpdateArchiveTest.moc"
