/*
 * Makes thumbnails in child processes, one per worker thread at a time, and also holds the loop
 * that answers on the child's side. Jobs enter a shared priority queue; a thread pops one, sends
 * it over a socket pair to its own helper, waits for a one-byte reply and then runs the callback
 * without the lock. A helper starts with a thread's first job, is reused while it answers, and is
 * killed when it fails or runs late, so that the next job starts another. One mutex guards the
 * queue, the running count and the stop state.
 */
#include "core/engine/ThumbnailWorkers.h"

#include "core/engine/ImageProbe.h"
#include "core/model/ChildProcess.h"
#include "core/queue/ThreadPriority.h"
#include "core/queue/WorkQueue.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

constexpr char madeReply = 'Y';
constexpr char notMadeReply = 'N';
// After the destructor asks the workers to end, how long a running job may still take.
constexpr double stopGrace = 1.0;

// Words travel in the machine's own byte order, which suffices because both ends run on the same
// machine.
void putWord(QByteArray& out, std::uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A stream may deliver fewer bytes than asked, hence the loop; input that ends partway counts as
// failure.
bool readAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // A helper gone away gives an error here, never a SIGPIPE.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace

ThumbnailWorkers::ThumbnailWorkers(QString helper, int workers, Done done, double timeout)
    : helper_(std::move(helper)), done_(std::move(done)), timeout_(timeout)
{
    for (int i = 0; i < std::max(1, workers); ++i)
        threads_.emplace_back([this] { run(); });
}

ThumbnailWorkers::~ThumbnailWorkers()
{
    {
        // The deadline is set under the same lock as the flag, so a worker that sees the stop also
        // sees its deadline. The joins come after the lock is released, since the workers need it
        // to finish.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        stopDeadline_ = monotonicSeconds() + stopGrace;
        jobs_ = {};
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

int ThumbnailWorkers::defaultWorkers()
{
    const int processors = int(std::thread::hardware_concurrency());
    // An unknown processor count is reported as 0 and still gives one worker; 8 processors give 6,
    // and 16 give 12.
    return std::clamp(processors - 2, 1, 12);
}

QString ThumbnailWorkers::defaultHelper()
{
    return findHelper(QLatin1StringView(helperName));
}

QString ThumbnailWorkers::findHelper(QLatin1StringView name)
{
    const QString self = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    if (self.isEmpty()) return {};
    const QString folder = QFileInfo(self).absolutePath();
    for (const QString& candidate : {folder + u'/' + name, folder + u"/../libexec/"_s + name}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.canonicalFilePath();
    }
    return {};
}

void ThumbnailWorkers::add(std::vector<Job> jobs)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        for (Job& job : jobs)
            jobs_.push({std::move(job), nextOrder_++});
    }
    // Idle workers and waitIdle() share this condition variable, so waking just one thread could
    // wake the wrong one.
    changed_.notify_all();
}

void ThumbnailWorkers::waitIdle()
{
    std::unique_lock lock(mutex_);
    // A job counts as running until its callback has returned, so calling this from a callback
    // would block until the object is stopped.
    changed_.wait(lock, [this] { return stopping_ || (jobs_.empty() && running_ == 0); });
}

void ThumbnailWorkers::run()
{
    Helper helper;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            const auto due = [this] { return stopping_ || !jobs_.empty(); };
            // Without a helper running there is nothing to let go: sleep until there is work.
            if (helper.pid <= 0) {
                changed_.wait(lock, due);
                continue;
            }
            // False means the idle time passed with still no work. The lock is dropped because
            // finish() waits for the process to exit.
            if (!changed_.wait_for(lock, std::chrono::duration<double>(idleExit), due)) {
                lock.unlock();
                finish(helper, false);
                lock.lock();
            }
            continue;
        }
        const Job job = jobs_.top().job;
        jobs_.pop();
        // Raised before the lock is released, so that waitIdle() cannot see an empty queue while
        // this job is in hand.
        ++running_;
        lock.unlock();
        // Runs unlocked: make() takes the mutex itself, and the callback may call add().
        const bool made = make(helper, job);
        if (done_) done_(job, made);
        lock.lock();
        --running_;
        if (jobs_.empty() && running_ == 0) changed_.notify_all();
    }
    lock.unlock();
    finish(helper, false);
}

bool ThumbnailWorkers::spawn(Helper& helper)
{
    int pair[2];
    // Close-on-exec keeps this end out of other helpers; a copy held there would keep this
    // helper's input open after finish() closes it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    // The helper talks on its standard input and output. Thumbnails are bulk work: the helper runs as
    // SCHED_BATCH and reads at the lowest best-effort I/O level, at the application's nice level, so that a
    // busy machine slows it without starving it.
    ChildProcess::Options options;
    options.program = helper_;
    // One socket end serves as both input and output. The parent closes its copy once the child
    // has started, so a helper's death shows up as end of input.
    options.input = pair[1];
    options.output = pair[1];
    options.error = STDERR_FILENO;
    options.batch = true;
    const std::optional<pid_t> pid = ChildProcess::start(options);
    if (pid) ThreadPriority::setLowIo(*pid);
    ::close(pair[1]);
    if (!pid) {
        ::close(pair[0]);
        return false;
    }
    ++started_;
    helper.pid = *pid;
    helper.fd = pair[0];
    return true;
}

void ThumbnailWorkers::finish(Helper& helper, bool kill)
{
    // Without `kill` the wait has no time limit, so the helper must be between jobs. The reset at
    // the end makes the next make() start a new one.
    if (helper.pid <= 0) return;
    // Between jobs a helper ends by itself once its input closes; one in the middle of a job is killed.
    if (kill) ::kill(helper.pid, SIGKILL);
    ::close(helper.fd);
    int status = 0;
    while (::waitpid(helper.pid, &status, 0) < 0 && errno == EINTR) {
    }
    helper = {};
}

bool ThumbnailWorkers::make(Helper& helper, const Job& job)
{
    if (helper.pid <= 0 && !spawn(helper)) {
        ++lost_;
        return false;
    }
    const QByteArray request = encodeRequest(job);
    if (!writeAll(helper.fd, request.constData(), std::size_t(request.size()))) {
        finish(helper, true);
        ++lost_;
        return false;
    }
    // The time limit starts once the request is written and covers only the wait for the reply.
    const double deadline = monotonicSeconds() + timeout_;
    for (;;) {
        const double now = monotonicSeconds();
        double until = deadline;
        {
            std::lock_guard lock(mutex_);
            // A stop can only shorten the wait: with a 30 second limit and a stop 5 seconds in,
            // the job is given up at about 6 seconds.
            if (stopping_) until = std::min(until, stopDeadline_);
        }
        if (now >= until) break;
        // Short waits, so that a stop asked meanwhile is seen.
        pollfd ready{helper.fd, POLLIN, 0};
        // Rounded up to whole milliseconds, because a remainder cut down to 0 would make the loop
        // spin until the deadline.
        const int slice = int(std::ceil(std::min(until - now, 0.1) * 1000));
        const int n = ::poll(&ready, 1, std::max(slice, 1));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        char reply = 0;
        if (!readAll(helper.fd, &reply, 1)) break;  // the helper died
        // A reply that no thumbnail was made is an ordinary result: the helper stays and the job
        // is not counted as lost.
        return reply == madeReply;
    }
    // Killing the helper also discards its socket, so a late reply cannot be taken for the next
    // job's.
    finish(helper, true);
    ++lost_;
    return false;
}

// Three 4-byte words, then both paths without terminators: paths of 10 and 12 bytes make a request
// of 34 bytes.
QByteArray ThumbnailWorkers::encodeRequest(const Job& job)
{
    const QByteArray source = QFile::encodeName(job.source);
    const QByteArray target = QFile::encodeName(job.target);
    QByteArray out;
    putWord(out, std::uint32_t(source.size()));
    putWord(out, std::uint32_t(target.size()));
    putWord(out, std::uint32_t(std::clamp<qint64>(job.maxPixel, 1, 1 << 20)));
    out.append(source);
    out.append(target);
    return out;
}

// Returns 0 when the input ends before a full header or the reply cannot be sent, and 2 for a bad
// length or a path cut short, after which the next request's start is unknown.
int ThumbnailWorkers::serve(int in, int out)
{
    for (;;) {
        std::uint32_t words[3];
        if (!readAll(in, reinterpret_cast<char*>(words), sizeof words)) return 0;  // input ended
        const auto [sourceSize, targetSize, maxPixel] = words;
        if (sourceSize == 0 || targetSize == 0 || sourceSize > maxPathBytes || targetSize > maxPathBytes)
            return 2;
        QByteArray source(qsizetype(sourceSize), Qt::Uninitialized);
        QByteArray target(qsizetype(targetSize), Qt::Uninitialized);
        if (!readAll(in, source.data(), sourceSize) || !readAll(in, target.data(), targetSize)) return 2;
        bool made = false;
        if (const auto image = ImageProbe::sourceAt(QFile::decodeName(source)))
            made = ImageProbe::writeThumbnail(*image, QFile::decodeName(target), maxPixel);
        const char reply = made ? madeReply : notMadeReply;
        // writeAll() uses send(), so `out` must be a socket, as spawn() provides; a pipe would
        // fail here.
        if (!writeAll(out, &reply, 1)) return 0;
    }
}

}  // namespace vireko
