// Files replaced whole and atomically, so that a crash at any moment leaves the old file or the new one.
#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <memory>

namespace vireko {

// Why a write failed: "POSIX" and the errno value of the failing call.
struct WriteError {
    QString domain;
    qint64 code = 0;
};

// Writes `bytes` to a temporary file in the target's folder (made when missing), syncs it, renames it over
// `path` and syncs the folder. On failure the target is untouched, the temporary is gone and `error` says
// why. `mode` is the new file's permission bits before the umask. `cacheOnly` skips the two syncs for files
// that can be made again (thumbnails): readers still never see a half-written file, but a crash may lose the
// newest version.
enum class Durability { synced, cacheOnly };

// A new file under a temporary name in the target's folder, filled piece by piece and then renamed over its
// target; one that is never committed is removed when it goes.
class TemporaryFile {
public:
    // Nothing, with `error` set, when no temporary can be made in `folder` (made when missing).
    static std::unique_ptr<TemporaryFile> create(const QString& folder, mode_t mode, WriteError* error);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool write(const char* data, qsizetype size, WriteError* error);
    // Syncs (unless cache only), closes and renames over `path`; the temporary is gone either way.
    bool commit(const QString& path, Durability durability, WriteError* error);

private:
    TemporaryFile(int fd, QByteArray name, QString folder);
    int fd_;
    QByteArray name_;
    QString folder_;
};

bool writeAtomically(const QString& path, const QByteArray& bytes, WriteError* error = nullptr,
                     mode_t mode = 0666, Durability durability = Durability::synced);

// Deletes the temporaries that writes cut short by a crash left in `folder`.
void removeStaleTemporaries(const QString& folder);

}  // namespace vireko
