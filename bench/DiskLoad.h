// Unrelated writes to the file system under test, as a user's builds, downloads or virtual machines make
// them: a thread writes one file over and over, never more than `limit` bytes of it at once, so that the
// run writes gigabytes while the disk holds little of it. The file goes when the load stops.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <thread>

namespace vireko::bench {

class DiskLoad {
public:
    DiskLoad(const QString& path, long long limit) : path_(QFile::encodeName(path)), limit_(limit)
    {
        thread_ = std::thread([this] { run(); });
        // Writes are under way, and past the kernel's background threshold, before anything is measured.
        while (written_.load() < std::min(limit_, 1ll << 30) && !failed_)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~DiskLoad() { stop(); }
    DiskLoad(const DiskLoad&) = delete;
    DiskLoad& operator=(const DiskLoad&) = delete;

    // Ends the writes and removes the file; the bytes written in all.
    long long stop()
    {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        ::unlink(path_.constData());
        return written_.load();
    }
    bool failed() const { return failed_; }

private:
    void run()
    {
        const int fd = ::open(path_.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            failed_ = true;
            return;
        }
        const QByteArray chunk(8 << 20, 'x');
        long long inFile = 0;
        while (running_) {
            if (inFile + chunk.size() > limit_) {
                // The file starts over; its old pages are dropped, not written.
                if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) break;
                inFile = 0;
            }
            const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (n <= 0) {
                failed_ = true;
                break;
            }
            inFile += n;
            written_ += n;
        }
        ::close(fd);
    }

    QByteArray path_;
    long long limit_;
    std::atomic<bool> running_{true};
    std::atomic<bool> failed_{false};
    std::atomic<long long> written_{0};
    std::thread thread_;
};

}  // namespace vireko::bench
