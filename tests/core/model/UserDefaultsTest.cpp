// The user-defaults file: types kept, single keys changed without touching others, concurrent writers,
// atomic replacement and damaged files moved aside.
#include "core/model/AtomicFile.h"
#include "core/model/UserDefaults.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <limits>
#include <thread>

using namespace vireko;
using namespace Qt::StringLiterals;

// Exercises the store against real files in a temporary folder, so the checks cover what reaches
// the disk as well as what a call returns. Qt Test runs init() before each test function and each
// data row, which gives it an empty folder and a path where no file exists yet. Several tests
// write through one store and read through another on the same path, which shows that the value
// went through the file and not just through memory. The tests of damaged input put raw bytes or a
// pipe at the path first, then look at what is left in the folder.
class UserDefaultsTest : public QObject {
    Q_OBJECT

    // Bytes this process has read through system calls so far.
    static qint64 bytesRead()
    {
        // Linux keeps these counters per process. The rchar line counts bytes passed through read
        // calls even when the page cache serves them, so a second read of the same file still
        // shows. If the file can't be opened, two calls both give 0 and so does their difference.
        QFile io(u"/proc/self/io"_s);
        if (!io.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
        return 0;
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Nothing here creates the vireko folder, so the first write of a test has to.
        path_ = dir_->filePath(u"vireko/defaults.json"_s);
    }

    void typesKept()
    {
        // Values that a plain JSON number would blur. 9007199254740993 is 2^53 + 1, the first
        // whole number a double can't hold; read through a double it would come back as
        // 9007199254740992. 200.0 has no fraction, yet must not return as a whole number.
        const DefaultsDictionary values{
            {u"flag"_s, true},
            {u"whole"_s, std::numeric_limits<qint64>::min()},
            {u"big"_s, qint64(9007199254740993)},
            {u"integral number"_s, 200.0},
            {u"number"_s, 0.1},
            {u"text"_s, u"30"_s},
            {u"empty text"_s, u""_s},
            {u"texts"_s, QStringList{u"a"_s, u"ü"_s}},
            {u"mixed list"_s,
             DefaultsValue::List{DefaultsValue(1), DefaultsValue(u"1"_s), DefaultsValue(false)}},
            {u"dictionary"_s, DefaultsDictionary{{u"d1"_s, u"pill-left"_s}, {u"n"_s, DefaultsDictionary{}}}},
            {u"date"_s, Date(700000000.25)},
        };
        QVERIFY(UserDefaults(path_).update(values));
        const DefaultsDictionary read = UserDefaults(path_).dictionary();
        QVERIFY(read == values);
        QCOMPARE(read.at(u"integral number"_s).type(), DefaultsValue::Type::number);
        QCOMPARE(read.at(u"date"_s).type(), DefaultsValue::Type::date);
        // A whole number is no text, nor a text of digits a whole number.
        QCOMPARE(read.at(u"whole"_s).text(), std::nullopt);
        QCOMPARE(read.at(u"text"_s).whole(), std::nullopt);
        QCOMPARE(read.at(u"flag"_s).whole(), std::nullopt);
        QCOMPARE(read.at(u"whole"_s).boolean(), std::nullopt);
        QCOMPARE(read.at(u"mixed list"_s).textList(), std::nullopt);
        QCOMPARE(read.at(u"texts"_s).textList(), (QStringList{u"a"_s, u"ü"_s}));
        QCOMPARE(read.at(u"big"_s).number(), std::nullopt);  // not exactly a double
        // A whole number does convert where a double holds it exactly.
        QCOMPARE(DefaultsValue(qint64(250)).number(), 250.0);
    }

    void singleKeysLeaveOthers()
    {
        UserDefaults store(path_);
        QVERIFY(!QFileInfo::exists(path_));
        QCOMPARE(store.value(u"a"_s), std::nullopt);
        // Removing a key that isn't there counts as success and must not create the file.
        QVERIFY(store.remove(u"a"_s));
        QVERIFY(!QFileInfo::exists(path_));  // nothing to write

        QVERIFY(store.set(u"a"_s, 1));
        // A second store writes between two writes of the first. If the first wrote back what it
        // remembered from before, b would be lost when a becomes 3.
        QVERIFY(UserDefaults(path_).set(u"b"_s, u"two"_s));
        QVERIFY(store.set(u"a"_s, 3));
        QCOMPARE(store.value(u"a"_s), DefaultsValue(3));
        QCOMPARE(store.value(u"b"_s), DefaultsValue(u"two"_s));
        QVERIFY(store.remove(u"a"_s));
        QCOMPARE(store.dictionary(), (DefaultsDictionary{{u"b"_s, u"two"_s}}));
        // The second argument names keys to remove in the same write; one that doesn't exist is no
        // failure.
        QVERIFY(store.update({{u"c"_s, true}, {u"d"_s, 2.5}}, {u"b"_s, u"missing"_s}));
        QCOMPARE(store.dictionary(), (DefaultsDictionary{{u"c"_s, true}, {u"d"_s, 2.5}}));
    }

    void notFiniteRefused()
    {
        UserDefaults store(path_);
        QVERIFY(store.set(u"keep"_s, 1));
        const QByteArray before = test::readFile(path_);
        QVERIFY(!store.set(u"x"_s, std::numeric_limits<double>::infinity()));
        QVERIFY(!store.set(u"x"_s, Date(std::numeric_limits<double>::quiet_NaN())));
        // One bad value refuses the whole update, even when it sits inside a list: the valid "ok"
        // must not reach the file either, as the byte comparison below shows.
        QVERIFY(!store.update({{u"ok"_s, 1}, {u"x"_s, DefaultsValue::List{DefaultsValue(std::nan(""))}}}));
        QCOMPARE(test::readFile(path_), before);
    }

    void writersOnTwoThreads()
    {
        UserDefaults shared(path_);
        constexpr int perThread = 40;
        // Checks run on the test thread: a failed check inside a thread of its own would not stop the test.
        std::atomic<int> failedSets{0};
        const auto writer = [&](const QString& prefix, UserDefaults& store) {
            for (int i = 0; i < perThread; ++i)
                if (!store.set(prefix + QString::number(i), i)) ++failedSets;
        };
        UserDefaults other(path_);  // a second store on the same file
        // Two threads share one store while another uses its own, so both locking within a store
        // and between stores on one file are put to work. std::ref is needed because std::thread
        // copies its arguments.
        std::thread first(writer, u"first-"_s, std::ref(shared));
        std::thread second(writer, u"second-"_s, std::ref(other));
        std::thread third(writer, u"third-"_s, std::ref(shared));
        // All three are joined before the first check: a failed check returns from the function,
        // and destroying a thread that is still joinable ends the process.
        first.join();
        second.join();
        third.join();
        QCOMPARE(failedSets.load(), 0);
        const DefaultsDictionary all = UserDefaults(path_).dictionary();
        // The prefixes keep the keys apart, so 3 * 40 = 120 must be there; a writer that overwrote
        // another's change would leave fewer.
        QCOMPARE(all.size(), size_t(3 * perThread));
        for (const QString& prefix : {u"first-"_s, u"second-"_s, u"third-"_s})
            for (int i = 0; i < perThread; ++i)
                QCOMPARE(all.at(prefix + QString::number(i)), DefaultsValue(i));
    }

    void neverSeenHalfWritten()
    {
        UserDefaults store(path_);
        const QString big(200000, u'x');
        // The file has to exist before the reader starts, because a failed open counts as broken.
        // That way even a brief moment without a file during replacement is caught.
        QVERIFY(store.set(u"big"_s, big));
        std::atomic<bool> done = false;
        std::atomic<int> reads = 0;
        std::atomic<int> broken = 0;
        std::thread reader([&] {
            while (!done) {
                QFile file(path_);
                if (!file.open(QIODevice::ReadOnly)) {
                    ++broken;
                    continue;
                }
                const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
                if (!document.isObject() || !document.object().contains(u"big"_s)) ++broken;
                ++reads;
            }
        });
        // Failures are counted, not checked on the spot: returning early would leave the reader
        // running on local variables that are gone.
        int failedSets = 0;
        for (int i = 0; i < 30; ++i)
            failedSets += store.set(u"n"_s, i) ? 0 : 1;
        done = true;
        reader.join();
        QCOMPARE(failedSets, 0);
        // Without a completed read, a count of zero broken ones would prove nothing.
        QVERIFY(reads > 0);
        QCOMPARE(broken.load(), 0);
        // Only the store's file remains beside it: no temporary left behind.
        QCOMPARE(QDir(QFileInfo(path_).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"defaults.json"_s});
    }

    void damagedFileMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each value is an object whose single key names its type. Half of these 32 bytes ends
        // just after the quote that opens b's key, so a's entry is whole, yet nothing of it may be
        // salvaged.
        const QByteArray good = "{\"a\":{\"int\":1},\"b\":{\"text\":\"x\"}}";
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("not an object") << QByteArray("[1,2]");
        // From here to "bad element" the JSON parses, but a value breaks the tagged form. One such
        // value condemns the whole file.
        QTest::newRow("untyped value") << QByteArray("{\"a\":1}");
        QTest::newRow("unknown type") << QByteArray("{\"a\":{\"colour\":1}}");
        QTest::newRow("wrong inner type") << QByteArray("{\"a\":{\"int\":\"1\"}}");
        QTest::newRow("fraction as whole") << QByteArray("{\"a\":{\"int\":1.5}}");
        QTest::newRow("two tags") << QByteArray("{\"a\":{\"int\":1,\"text\":\"x\"}}");
        QTest::newRow("bad element") << QByteArray("{\"a\":{\"list\":[{\"int\":1},2]}}");
        // An empty file is damage, unlike a missing one, and is moved aside too.
        QTest::newRow("empty file") << QByteArray();
    }

    void damagedFileMovedAside()
    {
        QFETCH(QByteArray, bytes);
        test::writeFile(path_, bytes);
        UserDefaults store(path_);
        QVERIFY(store.dictionary().empty());
        QVERIFY(!QFileInfo::exists(path_));
        const QStringList backups = QDir(QFileInfo(path_).path()).entryList(QDir::Files);
        QCOMPARE(backups.size(), 1);
        QVERIFY(QRegularExpression(u"^defaults\\.unreadable-\\d{8}T\\d{6}\\.json$"_s)
                    .match(backups[0])
                    .hasMatch());
        QCOMPARE(test::readFile(QFileInfo(path_).path() + u'/' + backups[0]), bytes);
        // Whoever tells the user hears of it once, though it came first.
        QStringList told;
        store.setOnReset([&told](const QString& backup) { told.append(backup); });
        QCOMPARE(told, QStringList{QFileInfo(path_).path() + u'/' + backups[0]});
        // The damaged file is gone from the path by now, so another read has nothing more to
        // report.
        QVERIFY(store.dictionary().empty());
        QCOMPARE(told.size(), 1);
        // The store works on from empty.
        QVERIFY(store.set(u"z"_s, 1));
        QCOMPARE(UserDefaults(path_).dictionary(), (DefaultsDictionary{{u"z"_s, 1}}));
    }

    // A large file is read once however often it is asked, and again only when someone else changed it.
    void readOnceUntilChanged()
    {
        const qint64 size = 8 << 20;
        QVERIFY(UserDefaults(path_).set(u"big"_s, QString(size, u'x')));
        UserDefaults store(path_);
        const qint64 before = bytesRead();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(store.value(u"big"_s)->text()->size(), size);
            QCOMPARE(store.dictionary().size(), size_t(1));
        }
        // The store's own write must not make it read the file again for the next value.
        QVERIFY(store.set(u"small"_s, 1));
        QCOMPARE(store.value(u"small"_s)->whole(), qint64(1));
        const qint64 read = bytesRead() - before;
        // The file holds 8388608 one-byte characters plus the JSON around them, so one full read
        // stays under the bound and two exceed it.
        QVERIFY2(read < 2 * size, qPrintable(u"%1 bytes read"_s.arg(read)));
        // Another writer's change is seen.
        QVERIFY(UserDefaults(path_).set(u"small"_s, 2));
        QCOMPARE(store.value(u"small"_s)->whole(), qint64(2));
    }

    void pipeInPlaceOfTheFileMovedAside()
    {
        // Opening a pipe for reading normally waits until someone opens it for writing, so a
        // careless read would hang here.
        test::makeFifo(path_);
        // Starts filled, so that finding it empty shows the read did finish and assign its result.
        DefaultsDictionary read{{u"x"_s, 1}};
        QVERIFY(test::returnsWithoutWaitingOn(path_, [&] { read = UserDefaults(path_).dictionary(); }));
        QVERIFY(read.empty());
        QVERIFY(!QFileInfo::exists(path_));
        // QDir lists pipes under System; the Files filter would not show it.
        const QStringList aside = QDir(QFileInfo(path_).path()).entryList(QDir::System);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(aside[0].startsWith(u"defaults.unreadable-"_s), qPrintable(aside[0]));
        QVERIFY(UserDefaults(path_).set(u"z"_s, 1));
    }

    void backupNameTaken()
    {
        const QDateTime at(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        const QString folder = QFileInfo(path_).path();
        QCOMPARE(unreadablePath(path_, at), folder + u"/defaults.unreadable-20240102T030405.json"_s);
        test::writeFile(folder + u"/defaults.unreadable-20240102T030405.json"_s, "old");
        // With the plain name taken, a UUID in capitals follows the time, so the older backup
        // isn't overwritten.
        const QString taken = unreadablePath(path_, at);
        QVERIFY(
            QRegularExpression(u"/defaults\\.unreadable-20240102T030405-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                               "[0-9A-F]{4}-[0-9A-F]{12}\\.json$"_s)
                .match(taken)
                .hasMatch());
    }

    void standardPath()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
        // is needed to restore the right one.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/xdg/config");
        QCOMPARE(UserDefaults::standardPath(), u"/xdg/config/vireko/defaults.json"_s);
        // The XDG rules say that a relative path is to be ignored, so the result must fall back to
        // .config under the home folder.
        qputenv("XDG_CONFIG_HOME", "relative/config");
        const QString relative = UserDefaults::standardPath();
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(relative.endsWith(u"/.config/vireko/defaults.json"_s));
        QVERIFY(relative.startsWith(u'/'));
    }

private:
    // Replacing the pointer in init() destroys the previous QTemporaryDir, which deletes its
    // folder and contents.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

VIREKO_TEST(UserDefaultsTest)
#include "UserDefaultsTest.moc"
