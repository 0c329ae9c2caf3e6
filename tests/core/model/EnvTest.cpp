// Environment reading, folder resolution, canonical paths, folder activity and digests.
#include "core/model/Env.h"
#include "core/model/FolderActivity.h"
#include "core/model/Hex.h"
#include "core/model/Sha256.h"
#include "core/model/Text.h"
#include "core/model/VirekoPaths.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Checks the helpers for settings, paths, folder times, digests and text. Settings are mostly read
// from an environment map made for the single check, so the process's own variables do not matter;
// the test of the Linux defaults is the exception and changes real variables, then restores them.
// Path and activity tests build small trees in temporary folders. Many rows expect the fallback
// value, since bad input is replaced by the default and not reported.
Env::Environment envWith(const QString& name, const QString& value)
{
    Env::Environment env;
    env.insert(name, value);
    return env;
}

// Sets the time of the entry itself, so a symbolic link would be changed and not its target.
// Fractions of a second are dropped. Call it after the tree is complete, because creating an entry
// updates its folder's time.
void setModified(const QString& path, double unixSeconds)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

}  // namespace

class EnvTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The default is 500 and the accepted range 1 to 5000, both ends included. A value outside
    // falls back to the default and is not moved to the nearest end: 5001 gives 500, not 5000.
    void integer_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("blanks around") << u" 200 "_s << true << qint64(200);
        QTest::newRow("tab and nbsp") << u"\t200\u00A0"_s << true << qint64(200);
        QTest::newRow("plus") << u"+7"_s << true << qint64(7);
        QTest::newRow("zero") << u"0"_s << true << qint64(500);
        QTest::newRow("above") << u"5001"_s << true << qint64(500);
        QTest::newRow("upper bound") << u"5000"_s << true << qint64(5000);
        QTest::newRow("point") << u"7.0"_s << true << qint64(500);
        QTest::newRow("exponent") << u"1e3"_s << true << qint64(500);
        QTest::newRow("trailing letters") << u"12abc"_s << true << qint64(500);
        // Blanks, tabs and no-break spaces around the number are trimmed, but a line break is not,
        // so this value is rejected.
        QTest::newRow("line break") << u"30\n"_s << true << qint64(500);
        QTest::newRow("inner blank") << u"1 2"_s << true << qint64(500);
        QTest::newRow("sign only") << u"-"_s << true << qint64(500);
        QTest::newRow("overflow") << u"99999999999999999999"_s << true << qint64(500);
        QTest::newRow("empty") << QString() << true << qint64(500);
        QTest::newRow("blanks") << u"   "_s << true << qint64(500);
        QTest::newRow("missing") << QString() << false << qint64(500);
    }
    void integer()
    {
        QFETCH(QString, value);
        QFETCH(bool, present);
        QFETCH(qint64, expected);
        // A missing variable and an empty one are different maps, though both must give the
        // default.
        const auto env = present ? envWith(u"N"_s, value) : Env::Environment{};
        QCOMPARE(Env::integer(u"N"_s, 500, {1, 5000}, env), expected);
    }

    void integerLimits()
    {
        // The lowest value has no positive counterpart in 64 bits, so a parser that read the
        // digits first and negated them afterwards would overflow here.
        QCOMPARE(Env::parseInteger(u"-9223372036854775808"_s), std::numeric_limits<qint64>::min());
        QCOMPARE(Env::parseInteger(u"9223372036854775807"_s), std::numeric_limits<qint64>::max());
        QVERIFY(!Env::parseInteger(u"9223372036854775808"_s));
        // At most one sign is allowed.
        QVERIFY(!Env::parseInteger(u"+-1"_s));
    }

    // The default is 1.0 and the accepted range 0.05 to 20.0, with 20 itself still allowed.
    void number_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.5") << u"0.5"_s << 0.5;
        QTest::newRow("20") << u"20"_s << 20.0;
        // Hexadecimal floating point: 1 times 2 to the power of -1 is 0.5.
        QTest::newRow("hex") << u"0x1p-1"_s << 0.5;
        QTest::newRow("inf") << u"inf"_s << 1.0;
        QTest::newRow("nan") << u"nan"_s << 1.0;
        QTest::newRow("21") << u"21"_s << 1.0;
        QTest::newRow("0.01") << u"0.01"_s << 1.0;
        // Exponents give 1000 here, which is beyond 20 and so falls back, unlike in the integer
        // test, where 1000 would have been within the range.
        QTest::newRow("1e3") << u"1e3"_s << 1.0;
        QTest::newRow("huge") << u"1e999"_s << 1.0;
        QTest::newRow("word") << u"fast"_s << 1.0;
        // Only a point separates decimals, whatever the locale.
        QTest::newRow("comma") << u"0,5"_s << 1.0;
        QTest::newRow("line break") << u"0.5\n"_s << 1.0;
        QTest::newRow("blank") << u" "_s << 1.0;
    }
    void number()
    {
        QFETCH(QString, value);
        QFETCH(double, expected);
        QCOMPARE(Env::number(u"S"_s, 1.0, {0.05, 20.0}, envWith(u"S"_s, value)), expected);
    }

    // Only 1, true and yes switch a flag on, in any case and with blanks around them. Other words,
    // "on" among them, count as off.
    void flag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("TRUE") << u" TrUe "_s << true;
        QTest::newRow("Yes") << u"Yes"_s << true;
        QTest::newRow("on") << u"on"_s << false;
        QTest::newRow("y") << u"y"_s << false;
        QTest::newRow("0") << u"0"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void flag()
    {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        QCOMPARE(Env::flag(u"F"_s, envWith(u"F"_s, value)), expected);
        QVERIFY(!Env::flag(u"F"_s, {}));
    }

    // A variable comes first, then the preference passed as an argument, then the built-in
    // default. A variable of blanks counts as unset, and blanks around a real value are trimmed.
    void resolvePrecedence()
    {
        const QString home = VirekoPaths::homeDirectory();
        auto blank = envWith(u"VIREKO_CLAUDE_HOME"_s, u"  "_s);
        QCOMPARE(VirekoPaths::resolve(blank, u"/pref/claude"_s, {}).claudeHome, u"/pref/claude"_s);
        QCOMPARE(VirekoPaths::resolve(envWith(u"VIREKO_CLAUDE_HOME"_s, u" /env/claude "_s), u"/pref"_s, {})
                     .claudeHome,
                 u"/env/claude"_s);
        QCOMPARE(VirekoPaths::resolve({}, {}, {}).claudeHome, home + u"/.claude"_s);
        // A preference is used as written: it is neither made absolute nor is its tilde expanded.
        QCOMPARE(VirekoPaths::resolve({}, u"relative/~"_s, {}).claudeHome, u"relative/~"_s);  // unchanged
        QCOMPARE(VirekoPaths::resolve({}, {}, {}).projectsRoot(), home + u"/.claude/projects"_s);

        // The default scratch folder carries the user's numeric id, so it differs from user to
        // user.
        const QString uidRoot = u"/tmp/claude-"_s + QString::number(getuid());
        QCOMPARE(VirekoPaths::resolve(envWith(u"VIREKO_SCRATCH_ROOT"_s, u"/env/scratch"_s), {}, u"/pref/s"_s)
                     .scratchRoot,
                 u"/env/scratch"_s);
        QCOMPARE(VirekoPaths::resolve({}, {}, u"/pref/s"_s).scratchRoot, u"/pref/s"_s);
        QCOMPARE(VirekoPaths::resolve(envWith(u"VIREKO_SCRATCH_ROOT"_s, u"   "_s), {}, {}).scratchRoot,
                 uidRoot);
        QCOMPARE(VirekoPaths::defaultScratchRoot(envWith(u"VIREKO_SCRATCH_ROOT"_s, u" "_s)), uidRoot);

        QCOMPARE(VirekoPaths::resolve(envWith(u"VIREKO_SUPPORT_DIR"_s, u"/env/support"_s), {}, {}).supportDir,
                 u"/env/support"_s);

        Env::Environment all;
        all.insert(u"VIREKO_CLAUDE_HOME"_s, u"/x"_s);
        all.insert(u"VIREKO_SCRATCH_ROOT"_s, u"/y"_s);
        all.insert(u"VIREKO_SUPPORT_DIR"_s, u"/z"_s);
        const VirekoPaths standard = VirekoPaths::standard(all);
        // standard leaves all three overrides aside and gives the same paths as resolving with no
        // variables and no preferences.
        QCOMPARE(standard, VirekoPaths::resolve({}, {}, {}));
        QCOMPARE(standard.scratchRoot, uidRoot);
    }

    void linuxDefaults()
    {
        // Put back as they were however the checks end, so that no later test sees these values.
        const auto restore = [](const char* name) {
            // An unset variable and an empty one read the same through qgetenv, so the difference
            // is kept separately to restore the right one.
            const bool wasSet = qEnvironmentVariableIsSet(name);
            const QByteArray old = qgetenv(name);
            return qScopeGuard([name, wasSet, old] {
                if (wasSet)
                    qputenv(name, old);
                else
                    qunsetenv(name);
            });
        };
        // The guards must be made before the first qputenv, as they remember the value found at
        // that moment.
        const auto restoreData = restore("XDG_DATA_HOME");
        const auto restoreTmp = restore("TMPDIR");
        qputenv("XDG_DATA_HOME", "/data/home");
        qputenv("TMPDIR", "/var/tmp/me");
        // The map passed in is empty, yet the data folder and the temporary folder follow the
        // process's variables.
        QCOMPARE(VirekoPaths::resolve({}, {}, {}).supportDir, u"/data/home/Vireko"_s);
        QCOMPARE(VirekoPaths::resolve({}, {}, {}).chromeRoot, u"/var/tmp/me"_s);
        qputenv("XDG_DATA_HOME", "relative");  // not absolute: ignored, as the XDG rules say
        qputenv("TMPDIR", "relative");
        QCOMPARE(VirekoPaths::resolve({}, {}, {}).supportDir,
                 VirekoPaths::homeDirectory() + u"/.local/share/Vireko"_s);
        QCOMPARE(VirekoPaths::resolve({}, {}, {}).chromeRoot, u"/tmp"_s);
    }

    void canonicalPath()
    {
        QTemporaryDir dir;
        // The temporary folder may itself lie behind a symbolic link. Resolving it first makes the
        // expected paths below comparable.
        const QString real = VirekoPaths::canonicalPath(dir.path());
        QDir().mkpath(real + u"/target/inner"_s);
        QVERIFY(QFile::link(real + u"/target"_s, real + u"/link"_s));
        QCOMPARE(VirekoPaths::canonicalPath(real + u"/link/inner"_s), real + u"/target/inner"_s);
        QCOMPARE(VirekoPaths::canonicalPath(real + u"/link/./inner/../inner"_s), real + u"/target/inner"_s);
        // If part of the path does not exist, the whole text comes back unchanged: not even the
        // existing link or the ".." is resolved.
        const QString missing = real + u"/link/missing/../x"_s;
        QCOMPARE(VirekoPaths::canonicalPath(missing), missing);
        QCOMPARE(VirekoPaths::canonicalPath(QString()), QString());
    }

    void newestActivity()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        // An empty folder has no activity, because the root's own time is not counted. A missing
        // folder gives the same answer.
        QCOMPARE(FolderActivity::newest(root, 4, 5000), std::nullopt);
        QCOMPARE(FolderActivity::newest(root + u"/missing"_s, 4, 5000), std::nullopt);

        test::writeFile(root + u"/.hidden"_s, "x");
        test::writeFile(root + u"/.git/deep"_s, "x");
        // Hidden entries are ignored together with what they contain. They keep their fresh times,
        // which would beat the 1500000000 expected further down if they were counted.
        QCOMPARE(FolderActivity::newest(root, 4, 5000), std::nullopt);

        // a/b/c/d/e.txt: e.txt lies five levels down.
        test::writeFile(root + u"/a/b/c/d/e.txt"_s, "x");
        setModified(root + u"/a/b/c/d/e.txt"_s, 2000000000);
        for (const char* p : {"/a/b/c/d", "/a/b/c", "/a/b", "/a"})
            setModified(root + QLatin1String(p), 1000000000);
        // Overrides the time the loop has just given d, so each depth limit below has its own
        // newest time.
        setModified(root + u"/a/b/c/d"_s, 1500000000);
        // The second argument limits the depth: 1 sees only a, 4 reaches d with 1500000000, and 5
        // also reaches e.txt with 2000000000.
        QCOMPARE(FolderActivity::newest(root, 4, 5000), Date::fromUnix(1500000000));  // d is at level 4
        QCOMPARE(FolderActivity::newest(root, 5, 5000), Date::fromUnix(2000000000));
        QCOMPARE(FolderActivity::newest(root, 1, 5000), Date::fromUnix(1000000000));
        // The limit counts entries depth-first: one entry is "a" alone.
        QCOMPARE(FolderActivity::newest(root, 5, 1), Date::fromUnix(1000000000));
        // A limit of 0 still looks at one entry, the same as a limit of 1.
        QCOMPARE(FolderActivity::newest(root, 5, 0), Date::fromUnix(1000000000));
        // Four entries are a, b, c and d, so the walk stops just before e.txt.
        QCOMPARE(FolderActivity::newest(root, 5, 4), Date::fromUnix(1500000000));
    }

    void sha256()
    {
        // The published digests of empty input and of "abc" serve as fixed points.
        QCOMPARE(Hex::sha256({}), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
        QCOMPARE(Hex::sha256("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
        // Fed in pieces of awkward sizes, the digest is that of the whole.
        QByteArray bytes;
        // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern, so swapped
        // or skipped blocks would change the digest.
        for (int i = 0; i < 100000; ++i)
            bytes.append(char(i * 7 + i / 251));
        Sha256 pieces;
        // The pieces are 1, 4, 13, 40, 121 bytes and so on, so they end in the middle of SHA-256's
        // 64-byte blocks. For the last piece, mid returns just what is left.
        for (qsizetype at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 1)
            pieces.add(bytes.mid(at, step));
        const QString whole = Hex::sha256(bytes);
        QCOMPARE(pieces.hex(), whole);
        // Reading the digest must not disturb the state it is computed from.
        QCOMPARE(pieces.hex(), whole);  // asked twice, the same
        // Qt's own implementation confirms the result independently.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()), whole);
    }

    void textHelpers()
    {
        // The ideographic, tab and no-break spaces at the ends go, the blank inside stays.
        QCOMPARE(text::trimmed(u"\u3000 a b\t\u00A0"_s), u"a b"_s);
        // Line breaks are kept, in line with the number tests that reject a trailing one.
        QCOMPARE(text::trimmed(u"\na\n"_s), u"\na\n"_s);
        // Carriage return, line feed, next line, the Unicode line and paragraph separators,
        // vertical tab and form feed all end a line. The empty lines between neighbouring
        // separators are dropped.
        QCOMPARE(text::nonEmptyLines(u"a\r\nb\rc\u0085d\u2028\u2029e\v\ff"_s),
                 (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
        QVERIFY(text::isLetterOrDigit(U'\u00E9'));
        QVERIFY(text::isLetterOrDigit(U'\u0663'));  // Arabic-Indic three
        QVERIFY(!text::isLetterOrDigit(U'_'));
        // An e followed by a combining accent is one character to the reader, so three code units
        // count as 2.
        QCOMPARE(text::characterCount(u"e\u0301x"_s), 2);
    }
};

VIREKO_TEST(EnvTest)
#include "EnvTest.moc"
