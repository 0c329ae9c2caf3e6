// Files replaced whole and atomically, so that a crash at any moment leaves the old file or the new one.
#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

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

// Where an unreadable file of ours at `path` is moved: "<name>.unreadable-" + the UTC time as
// yyyyMMdd'T'HHmmss + the file's extension, with "-" and a new UUID before the extension when that name is
// taken.
QString unreadablePath(const QString& path, const QDateTime& now);
// Renames the file at `path` to its unreadable name, so that the next write starts afresh and the old bytes
// stay for a look; the new path, or nothing when the rename failed (errno says why).
std::optional<QString> moveAsideUnreadable(const QString& path, const QDateTime& now);

// Deletes the temporaries that writes cut short by a crash left in `folder`.
void removeStaleTemporaries(const QString& folder);

}  // namespace vireko
