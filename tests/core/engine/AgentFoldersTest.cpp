// Scratchpad listing and trust, browser screenshot folders, and recognising the agent's folders.
#include "core/engine/ChromeScreenshots.h"
#include "core/engine/ClaudeFolder.h"
#include "core/engine/FileSystem.h"
#include "core/engine/ScratchpadScanner.h"
#include "core/model/VirekoPaths.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

void chmodPath(const QString& path, mode_t mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

void touch(const QString& path, double unixSeconds)
{
    test::writeFile(path, "x");
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

}  // namespace

class AgentFoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trust_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("0700") << 0700 << QString() << true;
        QTest::newRow("0755") << 0755 << QString() << true;
        QTest::newRow("0775") << 0775 << QString() << false;
        QTest::newRow("0777") << 0777 << QString() << false;
        QTest::newRow("0757") << 0757 << QString() << false;
        QTest::newRow("link to a trusted folder") << 0700 << u"link"_s << true;  // canonical path is examined
        QTest::newRow("a file") << 0700 << u"file"_s << false;
        QTest::newRow("missing") << 0700 << u"missing"_s << false;
        QTest::newRow("other owner") << 0700 << u"owner"_s << false;
    }
    void trust()
    {
        QFETCH(int, mode);
        QFETCH(QString, variant);
        QFETCH(bool, trusted);
        QTemporaryDir dir;
        QString root = dir.path() + u"/root"_s;
        QDir().mkpath(root + u"/slug/sess/scratchpad"_s);
        test::writeFile(root + u"/slug/sess/scratchpad/a.png"_s, QByteArray(600, 'x'));
        chmodPath(root, static_cast<mode_t>(mode));
        if (variant == u"link"_s) {
            QVERIFY(QFile::link(root, dir.path() + u"/link"_s));
            root = dir.path() + u"/link"_s;
        } else if (variant == u"file"_s) {
            root = root + u"/slug/sess/scratchpad/a.png"_s;
        } else if (variant == u"missing"_s) {
            root = dir.path() + u"/nothing"_s;
        } else if (variant == u"owner"_s) {
            if (getuid() != 0) QSKIP("changing the owner needs root");
            QVERIFY(::chown(QFile::encodeName(root).constData(), 65534, 65534) == 0);
        }
        const ScratchpadScanner scanner(root, {});
        QCOMPARE(scanner.rootIsTrusted(), trusted);
        QCOMPARE(scanner.files().size(), trusted ? 1 : 0);
        const QString canonical = VirekoPaths::canonicalPath(root);
        QCOMPARE(scanner.scratchpad(canonical + u"/slug/sess/scratchpad/a.png"_s).has_value(), trusted);
    }

    void listing()
    {
        QTemporaryDir dir;
        const QString root = VirekoPaths::canonicalPath(dir.path());
        const QString pad = root + u"/proj/s1/scratchpad"_s;
        test::writeFile(pad + u"/a.png"_s, "png");
        test::writeFile(pad + u"/notes.xyz"_s, "xyz");
        test::writeFile(pad + u"/.c.png"_s, "hidden");
        test::writeFile(pad + u"/readme"_s, "no extension");
        QDir().mkpath(pad + u"/b.png"_s);
        test::writeFile(pad + u"/b.png/inner.png"_s, "deeper");
        QVERIFY(QFile::link(pad + u"/a.png"_s, pad + u"/link.png"_s));

        auto names = [](const QList<ScratchFile>& files) {
            QStringList out;
            for (const auto& f : files)
                out << fs::lastComponent(f.path);
            out.sort();
            return out;
        };
        const ScratchpadScanner plain(root, {});
        QCOMPARE(names(plain.files(pad)), (QStringList{u".c.png"_s, u"a.png"_s}));
        const ScratchpadScanner extra(root, {u"xyz"_s});
        QCOMPARE(names(extra.files(pad)), (QStringList{u".c.png"_s, u"a.png"_s, u"notes.xyz"_s}));

        const auto files = plain.files(pad);
        QCOMPARE(files[0].slug, u"proj"_s);
        QCOMPARE(files[0].sessionID, u"s1"_s);
        QVERIFY(files[0].path.startsWith(pad + u'/'));
        QCOMPARE(plain.files(root + u"/missing"_s).size(), 0);
    }

    void newestFirstAcrossSessions()
    {
        QTemporaryDir dir;
        const QString root = VirekoPaths::canonicalPath(dir.path());
        chmodPath(root, 0700);
        touch(root + u"/p/old/scratchpad/1.png"_s, 1000000000);
        touch(root + u"/p/new/scratchpad/2.png"_s, 1000000000);
        touch(root + u"/q/s/scratchpad/3.png"_s, 1000000000);
        test::writeFile(root + u"/q/not-a-session"_s, "file");
        test::writeFile(root + u"/stray-file"_s, "file");
        const ScratchpadScanner scanner(root, {});
        const auto files = scanner.files();
        QCOMPARE(files.size(), 3);
        for (qsizetype i = 1; i < files.size(); ++i)
            QVERIFY(files[i - 1].created >= files[i].created);
        for (const auto& f : files) {
            const auto info = fs::info(f.path);
            QCOMPARE(f.modified, *info->modified);
            QCOMPARE(f.created, info->created.value_or(f.modified));
        }
    }

    void scratchpadOfPath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << u"/s/abc/scratchpad/x.png"_s << u"/s/abc/scratchpad"_s;
        QTest::newRow("folder itself") << u"/s/abc/scratchpad"_s << u"/s/abc/scratchpad"_s;
        QTest::newRow("deeper") << u"/s/abc/scratchpad/d/e/x.png"_s << u"/s/abc/scratchpad"_s;
        QTest::newRow("double slash") << u"//s//abc/scratchpad/x"_s << u"/s/abc/scratchpad"_s;
        QTest::newRow("other folder") << u"/s/abc/other/x.png"_s << QString();
        QTest::newRow("too shallow") << u"/s/scratchpad/x.png"_s << QString();
        QTest::newRow("prefix only") << u"/s/abc/scratchpads/x.png"_s << QString();
    }
    void scratchpadOfPath()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString root = VirekoPaths::canonicalPath(dir.path());
        chmodPath(root, 0700);
        const ScratchpadScanner scanner(root, {});
        const auto found = scanner.scratchpad(root + relative);
        QCOMPARE(found.value_or(QString()), expected.isEmpty() ? QString() : root + expected);
        QVERIFY(!scanner.scratchpad(u"/elsewhere/s/abc/scratchpad/x.png"_s));
        QVERIFY(!scanner.scratchpad(root + u"x/s/abc/scratchpad/x.png"_s));  // a sibling sharing the prefix
    }

    void screenshotMatches_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        QTest::newRow("upper JPG") << u"/tmp/claude-chrome-screenshots-7/screenshot-1.JPG"_s << true;
        QTest::newRow("jpg") << u"/tmp/claude-chrome-screenshots-7/screenshot-1.jpg"_s << true;
        QTest::newRow("jpeg") << u"/tmp/claude-chrome-screenshots-7/screenshot-1.jpeg"_s << false;
        QTest::newRow("png") << u"/tmp/claude-chrome-screenshots-7/screenshot-1.png"_s << false;
        QTest::newRow("name") << u"/tmp/claude-chrome-screenshots-7/shot-1.jpg"_s << false;
        QTest::newRow("case of name") << u"/tmp/claude-chrome-screenshots-7/Screenshot-1.jpg"_s << false;
        QTest::newRow("other folder") << u"/tmp/other/screenshot-1.jpg"_s << false;
        QTest::newRow("nested") << u"/tmp/claude-chrome-screenshots-7/sub/screenshot-1.jpg"_s << false;
    }
    void screenshotMatches()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        QCOMPARE(ChromeScreenshots::matches(path), expected);
    }

    void recentScreenshots()
    {
        QTemporaryDir dir;
        const QString root = VirekoPaths::canonicalPath(dir.path());
        const double now = 1800000000;
        const QString good = root + u"/claude-chrome-screenshots-1"_s;
        touch(good + u"/screenshot-new.jpg"_s, now - 10);
        touch(good + u"/screenshot-old.jpg"_s, now - 601);
        touch(good + u"/screenshot-edge.jpg"_s, now - 600);
        touch(root + u"/elsewhere.jpg"_s, now);
        QVERIFY(QFile::link(root + u"/elsewhere.jpg"_s, good + u"/screenshot-link.jpg"_s));
        touch(root + u"/claude-chrome-screenshots/screenshot-1.jpg"_s, now);  // no trailing hyphen
        const QString planted = root + u"/claude-chrome-screenshots-2"_s;
        touch(planted + u"/screenshot-planted.jpg"_s, now);
        chmodPath(good, 0700);
        chmodPath(planted, 0777);

        QStringList found = ChromeScreenshots::files(root, 600, Date::fromUnix(now));
        found.sort();
        QCOMPARE(found, (QStringList{good + u"/screenshot-edge.jpg"_s, good + u"/screenshot-new.jpg"_s}));
        QVERIFY(!ChromeScreenshots::folderIsTrusted(planted));
        QVERIFY(ChromeScreenshots::folderIsTrusted(good));
        // A link named like a screenshot folder is not one of ours either.
        QVERIFY(QFile::link(good, root + u"/claude-chrome-screenshots-3"_s));
        QVERIFY(!ChromeScreenshots::folderIsTrusted(root + u"/claude-chrome-screenshots-3"_s));
    }

    void claudeHome()
    {
        QTemporaryDir dir;
        const QString base = dir.path();
        // An agent home whose projects folder is still empty.
        QDir().mkpath(base + u"/fresh/projects"_s);
        test::writeFile(base + u"/fresh/projects/.DS_Store"_s, "");
        QCOMPARE(ClaudeFolder::resolve(base + u"/fresh"_s).home, base + u"/fresh"_s);
        // The projects folder itself, with a transcript.
        test::writeFile(base + u"/home/projects/-w-app/abc.jsonl"_s, "{}\n");
        QCOMPARE(ClaudeFolder::resolve(base + u"/home/projects"_s).home, base + u"/home"_s);
        QCOMPARE(ClaudeFolder::resolve(base + u"/home"_s).home, base + u"/home"_s);
        // Without a projects folder.
        QDir().mkpath(base + u"/plain/stuff"_s);
        QVERIFY(!ClaudeFolder::resolve(base + u"/plain"_s).isHome());
        // A transcript only in the 21st visible folder in listing order.
        const QString busy = base + u"/busy/projects"_s;
        for (int i = 0; i < 25; ++i)
            QDir().mkpath(busy + u"/p"_s + QString::number(i));
        const QStringList order = *fs::listNames(busy, true);
        test::writeFile(busy + u'/' + order[20] + u"/x.jsonl"_s, "{}\n");
        QVERIFY(!ClaudeFolder::resolve(base + u"/busy"_s).isHome());
        test::writeFile(busy + u'/' + order[19] + u"/y.jsonl"_s, "{}\n");
        QVERIFY(ClaudeFolder::resolve(base + u"/busy"_s).isHome());
    }

    void scratchRootRecognised()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u"/scratch"_s;
        QDir().mkpath(root + u"/s/abc/scratchpad"_s);
        chmodPath(root, 0700);
        QVERIFY(ClaudeFolder::isScratchRoot(root));
        chmodPath(root, 0770);
        QVERIFY(!ClaudeFolder::isScratchRoot(root));

        const QString wide = dir.path() + u"/wide"_s;
        for (int i = 0; i < 25; ++i)
            QDir().mkpath(wide + u"/slug"_s + QString::number(i) + u"/sess"_s);
        chmodPath(wide, 0700);
        const QStringList order = *fs::listNames(wide, true);
        QDir().mkpath(wide + u'/' + order[20] + u"/sess/scratchpad"_s);
        QVERIFY(!ClaudeFolder::isScratchRoot(wide));
        test::writeFile(wide + u'/' + order[3] + u"/sess/scratchpad"_s, "a file counts too");
        QVERIFY(ClaudeFolder::isScratchRoot(wide));
    }
};

VIREKO_TEST(AgentFoldersTest)
#include "AgentFoldersTest.moc"
