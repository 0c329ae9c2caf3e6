// The desktop's thumbnail programs: finding entries, quoting, and running fixture programs safely.
#include "core/items/DesktopThumbnailers.h"
#include "core/items/LinkFile.h"
#include "tests/support/TestRegistry.h"

#include <signal.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace vireko {

// Runs thumbnailer entries and the link-file writer against real files and shell scripts in a
// temporary directory. Qt Test calls init() before every test function and every data row, so each
// starts with a new directory and fixture JPEG. A program test installs a script with its entry,
// builds DesktopThumbnailers on the data folder, then asks for the thumbnail of a dummy video;
// what the script leaves at its output path decides the result. The LinkFile tests start no
// programs and check file names, file bytes and when a file is rewritten.
class DesktopThumbnailersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString picture_;

    void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
    {
        // Callers pass nested paths such as bin/ and data/thumbnailers/ that do not exist yet in a
        // new directory, and opening a file does not create its parents.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // A thumbnailer entry for videos whose program is the script `body` (sh, arguments "$@").
    QString installProgram(const QString& name, const QByteArray& body, const QString& exec = {})
    {
        const QString script = dir_->filePath(u"bin/"_s + name);
        writeFile(script, "#!/bin/sh\n" + body + "\n", true);
        // The default line hands the script exactly four arguments: -s, the size, the input and
        // the output. Scripts below therefore find the output path in "$4".
        const QString line = exec.isEmpty() ? script + u" -s %s %i %o"_s : exec.arg(script);
        writeFile(dir_->filePath(u"data/thumbnailers/"_s + name + u".thumbnailer"_s),
                  ("[Thumbnailer Entry]\nTryExec=" + script + "\nExec=" + line +
                   "\nMimeType=video/x-matroska;video/mp4;\n")
                      .toUtf8());
        return script;
    }

    QString video(const QString& name)
    {
        const QString path = dir_->filePath(name);
        // No fixture script reads these 68 bytes; the file only has to exist and count as one of
        // the types listed in the entry.
        writeFile(path, QByteArray::fromHex("1a45dfa3") + QByteArray(64, '\0'));
        return path;
    }

private Q_SLOTS:
    void init()
    {
        // Assigning a new directory destroys the previous QTemporaryDir, which removes its files,
        // so entries installed by an earlier row cannot be found by a later one.
        dir_ = std::make_unique<QTemporaryDir>();
        // A real picture for the programs to hand back.
        picture_ = dir_->filePath(u"fixture.jpg"_s);
        // The pixel buffer holds four bytes for each of the 40 x 20 pixels, 3200 in all. The width
        // of 40 is what programWritesPicture() looks for later.
        ImageProbe::Image image{40, 20, QByteArray(40 * 20 * 4, '\x80')};
        QVERIFY(ImageProbe::writeJPEG(image, picture_));
    }

    void splitAndSubstitute_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("argv");
        QTest::newRow("plain") << u"thumb -s %s %i %o"_s
                               << QStringList{u"thumb"_s, u"-s"_s, u"128"_s, u"/in/a b.mkv"_s,
                                              u"/tmp/o.png"_s};
        // Quotes group words and are dropped, and a code is replaced inside a longer word too. The
        // path's space survives unescaped in %i but becomes %20 in the file URL made for %u.
        QTest::newRow("quoted words")
            << u"\"my thumb\" \"--in=%i\" %u"_s
            << QStringList{u"my thumb"_s, u"--in=/in/a b.mkv"_s, u"file:///in/a%20b.mkv"_s};
        // An unknown code such as %f becomes empty text, yet its word stays in the list, so the
        // arguments after it keep their positions.
        QTest::newRow("percent and unknown codes")
            << u"t 100%% %f %o"_s << QStringList{u"t"_s, u"100%"_s, u""_s, u"/tmp/o.png"_s};
    }
    void splitAndSubstitute()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, argv);
        const auto words = DesktopThumbnailers::splitExec(exec);
        QVERIFY(words);
        QCOMPARE(DesktopThumbnailers::substitute(*words, u"/in/a b.mkv"_s, u"/tmp/o.png"_s, 128), argv);
    }

    void badEntries()
    {
        // A quote that is never closed makes the whole line fail instead of giving a partial word
        // list.
        QVERIFY(!DesktopThumbnailers::splitExec(u"t \"open"_s));
        QVERIFY(!DesktopThumbnailers::parse(u"x"_s, "[Thumbnailer Entry]\nExec=t %i %o\n"));  // no types
        QVERIFY(!DesktopThumbnailers::parse(u"x"_s, "[Other]\nExec=t\nMimeType=video/mp4;\n"));
        // TryExec, %o and the semicolon after the last type are all absent here, and the entry
        // still parses.
        const auto entry =
            DesktopThumbnailers::parse(u"x"_s, "[Thumbnailer Entry]\nExec=t %i\nMimeType=a/b;c/d\n");
        QVERIFY(entry);
        QCOMPARE(entry->mimeTypes, (QStringList{u"a/b"_s, u"c/d"_s}));
    }

    void programWritesPicture()
    {
        // Shifting until two arguments remain leaves the input in "$1" and the output in "$2",
        // however many options came before them.
        installProgram(u"good"_s,
                       "while [ $# -gt 2 ]; do shift; done; cp '" + picture_.toUtf8() + "' \"$2\"");
        const DesktopThumbnailers programs({dir_->filePath(u"data"_s)});
        QCOMPARE(programs.entries().size(), 1);
        const auto image = programs.thumbnail(video(u"clip.mkv"_s), 224);
        QVERIFY(image);
        // The picture keeps its own width although 224 was asked for, so a small result is not
        // scaled up.
        QCOMPARE(image->width, 40);
        // Another type has no program.
        const QString text = dir_->filePath(u"notes.txt"_s);
        writeFile(text, "hello");
        QVERIFY(!programs.thumbnail(text, 224));
    }

    void failuresGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("exits with an error") << QByteArray("exit 3");
        // This script and the next exit with status 0, so success alone is not enough: a readable
        // picture must also be at the output path.
        QTest::newRow("writes no picture") << QByteArray("printf 'not an image' > \"$4\"");
        QTest::newRow("writes nothing") << QByteArray("true");
    }
    void failuresGiveNothing()
    {
        QFETCH(QByteArray, body);
        installProgram(u"bad"_s, body);
        const DesktopThumbnailers programs({dir_->filePath(u"data"_s)});
        QVERIFY(!programs.thumbnail(video(u"clip.mkv"_s), 224));
    }

    void hangingProgramTimesOut()
    {
        // exec replaces the shell with sleep, so the process that was started is itself the one
        // that hangs and there is no child to consider.
        installProgram(u"hang"_s, "exec sleep 30");
        // The second argument is the time limit in milliseconds. The 5000 ms bound below leaves
        // slow machines ample room over 300 ms, yet is far less than the 30 seconds a full wait
        // would take.
        const DesktopThumbnailers programs({dir_->filePath(u"data"_s)}, 300);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!programs.thumbnail(video(u"clip.mkv"_s), 224));
        QVERIFY(timer.elapsed() < 5000);
    }

    // A program killed at its time-out takes what it started with it.
    void timedOutProgramsChildrenEnd()
    {
        const QString pidFile = dir_->filePath(u"child.pid"_s);
        // The script starts a background sleep and writes its process id to a .part file, then
        // renames it, so the final name never holds a half-written number. The closing wait keeps
        // the script alive until the time limit ends it.
        installProgram(u"spawner"_s, "sleep 1000 &\necho $! > '" + pidFile.toUtf8() + ".part'\nmv '" +
                                         pidFile.toUtf8() + ".part' '" + pidFile.toUtf8() + "'\nwait");
        // The limit is longer than in the hanging test because the shell must have stored the
        // child's id before it is killed.
        const DesktopThumbnailers programs({dir_->filePath(u"data"_s)}, 5000);
        QVERIFY(!programs.thumbnail(video(u"clip.mkv"_s), 224));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(file.readAll().trimmed().toInt());
        // toInt() gives 0 for unreadable text, and kill() with 0 would signal the test's own
        // process group, so this check has to come before the guard below.
        QVERIFY(child > 0);
        // Gone, or a zombie waiting for whoever adopted it.
        const auto running = [child] {
            QFile stat(u"/proc/%1/stat"_s.arg(child));
            if (!stat.open(QIODevice::ReadOnly)) return false;
            const QByteArray text = stat.readAll();
            // The process name sits in parentheses and may itself contain spaces or a parenthesis,
            // so the search runs from the end. In "812 (sleep) S 1" the last one is at index 10
            // and the state letter at 12.
            const qsizetype end = text.lastIndexOf(')');
            return end > 0 && text.mid(end + 2, 1) != "Z";
        };
        // A failed check returns from the function early; the guard still runs then and ends a
        // child that would otherwise sleep on for 1000 seconds.
        const auto leftOver = qScopeGuard([&] {
            if (running()) ::kill(child, SIGKILL);
        });
        // A signalled process may take a moment to disappear, so the state is polled. The 30
        // seconds stay well below the child's sleep, so it cannot pass by finishing on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 30000);
    }

    void hostileNameStaysOneArgument()
    {
        const QString log = dir_->filePath(u"args.log"_s);
        const QString marker = dir_->filePath(u"pwned"_s);
        // The file name below contains relative touch commands. With the current directory set
        // here, a shell that evaluated them would create the marker where the test looks for it.
        QVERIFY(QDir::setCurrent(dir_->path()));
        // The script logs one argument per line before copying the picture, so the log shows how
        // the command line was divided.
        installProgram(u"log"_s, "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.toUtf8() +
                                     "'; done; cp '" + picture_.toUtf8() + "' \"$4\"");
        const DesktopThumbnailers programs({dir_->filePath(u"data"_s)});
        const QString name = u"a b 'c\" $(touch pwned) `touch pwned`;.mkv"_s;
        const QString path = video(name);
        QVERIFY(programs.thumbnail(path, 128));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // A path split at its spaces would give more than four lines. The newline after the last
        // argument adds none, because empty parts are skipped.
        QCOMPARE(args.size(), 4);
        QCOMPARE(args[0], u"-s"_s);
        QCOMPARE(args[1], u"128"_s);
        QCOMPARE(args[2], path);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!QFile::exists(u"pwned"_s));
    }

    void missingTryExecIsSkipped()
    {
        // The entry is written directly because installProgram() would also create the script that
        // TryExec names.
        writeFile(dir_->filePath(u"data/thumbnailers/gone.thumbnailer"_s),
                  "[Thumbnailer Entry]\nTryExec=/nonexistent/prog\nExec=/nonexistent/prog %i %o\n"
                  "MimeType=video/x-matroska;\n");
        const DesktopThumbnailers programs({dir_->filePath(u"data"_s)});
        QVERIFY(!programs.thumbnail(video(u"clip.mkv"_s), 224));
    }

    void linkFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"Landing page"_s << u"Landing page.desktop"_s;
        // A slash would start a new path component, so it becomes a dash, as does the colon.
        QTest::newRow("slashes and colons") << u"a/b:c"_s << u"a-b-c.desktop"_s;
        QTest::newRow("hidden") << u".env"_s << u"_env.desktop"_s;
        // Only the leading dot is replaced: ".." turns into "_." and the suffix then gives
        // "_..desktop".
        QTest::newRow("parent") << u".."_s << u"_..desktop"_s;
        QTest::newRow("nul") << QString(u"x"_s + QChar(0) + u"y"_s) << u"x-y.desktop"_s;
        QTest::newRow("empty takes the id") << u""_s << u"art-1.desktop"_s;
        // Cut to 200 bytes between whole characters.
        const QString smile = u"\U0001F642"_s;
        // The x takes 1 byte and each smile 4, so 49 of them make 197 bytes and a fiftieth would
        // reach 201. The suffix is not counted in the limit.
        QTest::newRow("long, four-byte characters")
            << u"x"_s + smile.repeated(50) << u"x"_s + smile.repeated(49) + u".desktop"_s;
        const QString accented = u"e\u0301"_s;
        // Each accented letter is 1 + 2 bytes, so 66 of them after the x make 199. A bare e would
        // still fit as byte 200, but the letter is not parted from its accent.
        QTest::newRow("long, combining marks")
            << u"x"_s + accented.repeated(99) << u"x"_s + accented.repeated(66) + u".desktop"_s;
    }
    void linkFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(LinkFile::fileName(title, u"art:1"_s), name);
    }

    void linkFileBytes()
    {
        // Plain http and file addresses give no contents at all, while the https one below does.
        QVERIFY(!LinkFile::contents(u"t"_s, QUrl(u"http://example.com"_s)));
        QVERIFY(!LinkFile::contents(u"t"_s, QUrl(u"file:///etc/passwd"_s)));
        // Line breaks, the tab and the backslash are escaped, so a title cannot end the Name line
        // and begin a key of its own.
        QCOMPARE(*LinkFile::contents(u"Two\nlines\t\\ end\r"_s, QUrl(u"https://example.com/a?b=1"_s)),
                 QByteArray("[Desktop Entry]\nType=Link\nName=Two\\nlines\\t\\\\ end\\r\n"
                            "URL=https://example.com/a?b=1\nIcon=text-html\n"));
    }

    void linkFileWrittenOnce()
    {
        const QString items = dir_->filePath(u"items"_s);
        const QUrl url(u"https://example.com/page"_s);
        const auto path = LinkFile::write(items, u"art:1"_s, u"Page"_s, url);
        QVERIFY(path);
        // The id names the folder, with its colon turned into a dash, and the title names the
        // file.
        QCOMPARE(*path, items + u"/links/art-1/Page.desktop"_s);
        const QDateTime first = QFileInfo(*path).lastModified();
        QFile::setPermissions(*path, QFile::ReadOwner);  // an unchanged file is not written again
        QCOMPARE(LinkFile::write(items, u"art:1"_s, u"Page"_s, url), path);
        // The unchanged time also rules out replacing the file by a rename, which read-only
        // permissions on the file would not prevent.
        QCOMPARE(QFileInfo(*path).lastModified(), first);
        QFile::setPermissions(*path, QFile::ReadOwner | QFile::WriteOwner);
        // The same id and title lead to the same path, so a new address replaces the contents in
        // place; write permission was restored for this.
        QCOMPARE(LinkFile::write(items, u"art:1"_s, u"Page"_s, QUrl(u"https://example.com/new"_s)), path);
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("URL=https://example.com/new\n"));
        // An id of ".." would name the parent of the links folder, so nothing is written and no
        // path comes back.
        QVERIFY(!LinkFile::write(items, u".."_s, u"Page"_s, url));
    }
};

VIREKO_TEST(DesktopThumbnailersTest)

}  // namespace vireko

#include "DesktopThumbnailersTest.moc"
