#include "core/model/FolderActivity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QFile>
#include <memory>

namespace vireko::FolderActivity {

namespace {

struct Walk {
    int depth;
    int limit;
    int count = 0;
    std::optional<Date> best;

    // Returns false once the limit is reached.
    bool visit(const QByteArray& folder, int level)
    {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.constData()), closedir);
        if (!dir) return true;
        while (dirent* entry = readdir(dir.get())) {
            if (entry->d_name[0] == '.') continue;  // hidden, "." and ".."
            const QByteArray path = folder + '/' + entry->d_name;
            struct stat info {};
            bool descend = false;
            if (lstat(path.constData(), &info) == 0) {
                const Date modified = Date::fromUnix(static_cast<double>(info.st_mtim.tv_sec) +
                                                     static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
                if (!best || modified > *best) best = modified;
                descend = S_ISDIR(info.st_mode) && level < depth;
            }
            if (++count >= limit) return false;
            // Depth-first, as a directory enumerator walks, so the limit cuts the same way.
            if (descend && !visit(path, level + 1)) return false;
        }
        return true;
    }
};

}  // namespace

std::optional<Date> newest(const QString& folder, int depth, int limit)
{
    Walk walk{depth, limit, 0, std::nullopt};
    QByteArray root = QFile::encodeName(folder);
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    walk.visit(root, 1);
    return walk.best;
}

}  // namespace vireko::FolderActivity
