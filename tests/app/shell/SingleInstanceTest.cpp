// The instance lock and its socket within one process: who runs, where the socket lies, and the request
// lines the running instance answers.
#include "app/platform/SingleInstance.h"
#include "tests/support/TestRegistry.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <future>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Asks on another thread while this one serves, and returns the reply.
std::optional<QByteArray> ask(const SingleInstance::Places& places, const QByteArray& line)
{
    // The request blocks its thread until a reply comes or 5000 ms pass, while the instance under
    // test needs this thread's event loop to answer. Asked from here directly, the two would wait
    // for each other. The lambda copies places and line, so the worker thread shares no data with
    // the caller.
    auto reply = std::async(std::launch::async,
                            [places, line] { return SingleInstance::request(places, line, 5000); });
    // Waits up to 5 ms for the reply, then gives pending events up to 5 ms, in turns. The loop has
    // no limit of its own: it ends because the request returns at its timeout at the latest.
    while (reply.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A request without an answer comes back as nullopt, which equals no QByteArray, so the
    // caller's QCOMPARE fails instead of reading an empty reply.
    return reply.get();
}

}  // namespace

// Two SingleInstance objects on the same places stand for two launches of the program. A fresh
// temporary folder per test function or data row keeps their locks and sockets apart.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void socketPlace_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("runtime folder") << u"run"_s << true;
        // An empty value leaves the variable out of the environment altogether, rather than
        // setting it to an empty string.
        QTest::newRow("unset") << QString() << false;
        QTest::newRow("relative") << u"relative/run"_s << false;
        // This becomes an absolute path in the temporary folder, as in the first row, but the
        // folder is not created, so existence is the one difference between the two.
        QTest::newRow("missing folder") << u"gone"_s << false;
    }
    void socketPlace()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(u"run"_s)));
        Env::Environment env;
        if (!runtime.isEmpty())
            env.insert(u"XDG_RUNTIME_DIR"_s,
                       runtime.startsWith(u"relative"_s) ? runtime : dir.filePath(runtime));
        const QString support = dir.filePath(u"support"_s);
        const auto places = SingleInstance::standardPlaces(support, env);
        QCOMPARE(places.lockPath, support + u"/instance.lock"_s);
        // Compares the folder and leaves the socket's file name open. Without a usable runtime
        // folder, the socket lies beside the lock in the support folder.
        QCOMPARE(QFileInfo(places.socketPath).absolutePath(), inRuntime ? dir.filePath(u"run"_s) : support);
        // Another store gets another socket.
        QVERIFY(SingleInstance::standardPlaces(dir.filePath(u"other"_s), env).socketPath !=
                places.socketPath);
    }

    // However long the home, a later launch still reaches the running one.
    void longHomesStillMeet_data()
    {
        QTest::addColumn<bool>("withRuntime");
        QTest::addColumn<int>("depth");
        QTest::newRow("short, no runtime folder") << false << 0;
        // Each step adds 28 characters, so depth 8 makes the home 224 characters longer than the
        // temporary folder's path. That is past the 108 bytes a Unix socket address holds on
        // Linux, so the plain path could not be bound.
        QTest::newRow("long, no runtime folder") << false << 8;
        QTest::newRow("long runtime folder") << true << 8;
    }
    void longHomesStillMeet()
    {
        QFETCH(bool, withRuntime);
        QFETCH(int, depth);
        QTemporaryDir dir;
        QString home = dir.path();
        for (int i = 0; i < depth; ++i)
            home += u"/a-rather-long-folder-name-"_s + QString::number(i);
        QVERIFY(QDir().mkpath(home + u"/run"_s));
        Env::Environment env;
        if (withRuntime) env.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
        // The support folder is not created here, so start() also has to cope with one that does
        // not exist yet.
        const auto places = SingleInstance::standardPlaces(home + u"/.local/share/Vireko"_s, env);
        SingleInstance first(places);
        QCOMPARE(first.start(), SingleInstance::Role::primary);
        QVERIFY(first.isListening());
        first.handle("reopen", [](const QByteArray&) { return QByteArray("ok"); });
        SingleInstance second(places);
        // first is still in scope and holds the lock. If it were destroyed before this line,
        // second could become primary.
        QCOMPARE(second.start(), SingleInstance::Role::secondary);
        QCOMPARE(ask(places, "reopen"), QByteArray("ok"));
        // Another store on the same long home gets a place of its own.
        QVERIFY(SingleInstance::standardPlaces(home + u"/other"_s, env).socketPath != places.socketPath);
    }

    void oneRunsTheOtherAsks()
    {
        QTemporaryDir dir;
        const SingleInstance::Places places{dir.filePath(u"support/instance.lock"_s),
                                            dir.filePath(u"s.sock"_s)};
        SingleInstance first(places);
        QCOMPARE(first.start(), SingleInstance::Role::primary);
        QVERIFY(first.isListening());
        int reopened = 0;
        // "reopen" without further words arrives with an empty argument. Anything else returns
        // "unexpected" and fails the comparison below.
        first.handle("reopen", [&](const QByteArray& argument) {
            ++reopened;
            return argument.isEmpty() ? QByteArray("ok") : QByteArray("unexpected");
        });
        first.handle("echo", [](const QByteArray& argument) { return argument; });

        SingleInstance second(places);
        QCOMPARE(second.start(), SingleInstance::Role::secondary);
        QCOMPARE(ask(places, "reopen"), QByteArray("ok"));
        QCOMPARE(reopened, 1);
        // The text up to the first space picks the handler and the rest is passed on whole: "echo
        // two words" reaches "echo" as "two words".
        QCOMPARE(ask(places, "echo two words"), QByteArray("two words"));
        // No handler was registered for "state". The caller still gets a line back, so an unknown
        // request can be told from nobody answering.
        QCOMPARE(ask(places, "state"), QByteArray("error unknown request"));
    }

    void staleSocketAndLockAreTakenOver()
    {
        QTemporaryDir dir;
        const SingleInstance::Places places{dir.filePath(u"instance.lock"_s), dir.filePath(u"s.sock"_s)};
        // What a killed run leaves: a socket file nobody listens on, and a lock naming it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(places.socketPath);
        std::memcpy(address.sun_path, path.constData(), path.size());
        // bind() creates the socket file and close() leaves it on disk. As listen() was not
        // called, a connection to it is refused. The zeroed address supplies the terminating null
        // that the memcpy leaves out.
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        ::close(fd);
        QVERIFY(QFile::exists(places.socketPath));
        // The file is written and closed with no lock held on it, so its mere presence must not
        // turn the next start into a secondary.
        QFile lock(places.lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(path + "\n");
        lock.close();
        // Confirms the starting point: the file exists, yet nobody answers there. Without this
        // check, the takeover below could pass for the wrong reason.
        QVERIFY(!SingleInstance::requestSocket(places.socketPath, "reopen", 200).has_value());

        SingleInstance next(places);
        // Binding to a path that already exists fails, so the stale file has to be removed or
        // replaced before next can listen there.
        QCOMPARE(next.start(), SingleInstance::Role::primary);
        QVERIFY(next.isListening());
        next.handle("reopen", [](const QByteArray&) { return QByteArray("ok"); });
        QCOMPARE(ask(places, "reopen"), QByteArray("ok"));
    }

    void noAnswerWhenNobodyRuns()
    {
        QTemporaryDir dir;
        const SingleInstance::Places places{dir.filePath(u"instance.lock"_s), dir.filePath(u"s.sock"_s)};
        // Calls request() directly instead of ask(), as no instance in this thread has to be
        // served. With neither lock nor socket file present, the result is nullopt.
        QVERIFY(!SingleInstance::request(places, "reopen", 300).has_value());
    }
};

VIREKO_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"
