#include "core/engine/InotifyTree.h"

#include "core/model/VirekoPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace vireko {

namespace {

constexpr std::uint32_t treeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                   IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                   IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// Above a missing root only the name leading down to it matters, and the folder's own disappearance.
constexpr std::uint32_t ancestorMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::size_t readBufferSize = 64 * 1024;
constexpr int readsPerWake = 16;

std::string join(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

bool isHidden(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string encode(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The per-user limits and kernel memory: worth trying again later, unlike a folder we may not read.
bool isResourceFailure(int error)
{
    return error == ENOSPC || error == ENOMEM || error == EMFILE || error == ENFILE;
}

std::uint32_t flagsFor(std::uint32_t mask)
{
    std::uint32_t flags = (mask & IN_ISDIR) ? WatchFlag::itemIsDir : WatchFlag::itemIsFile;
    if (mask & IN_CREATE) flags |= WatchFlag::itemCreated;
    if (mask & IN_DELETE) flags |= WatchFlag::itemRemoved;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO)) flags |= WatchFlag::itemRenamed;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) flags |= WatchFlag::itemModified;
    if (mask & IN_ATTRIB) flags |= WatchFlag::itemInodeMetaMod;
    return flags;
}

bool passes(const WatchScope::Rule& rule, std::string_view name)
{
    return rule.prefix ? name.starts_with(rule.name) : name == rule.name;
}

}  // namespace

// ---- WatchScope

WatchScope WatchScope::scratchRoot()
{
    WatchScope scope;
    scope.depth = 3;
    scope.rules.push_back({3, "scratchpad", false});
    return scope;
}

WatchScope WatchScope::projectsRoot()
{
    WatchScope scope;
    scope.depth = 3;
    scope.rules.push_back({3, "subagents", false});
    return scope;
}

WatchScope WatchScope::screenshotRoot()
{
    WatchScope scope;
    scope.depth = 1;
    scope.rules.push_back({1, "claude-chrome-screenshots-", true, true});
    scope.reportMatchingOnly = true;
    return scope;
}

bool WatchScope::watches(int level, std::string_view name) const
{
    if (isHidden(name)) return false;
    if (depth != unbounded && level > depth) return false;
    for (const Rule& rule : rules)
        if (rule.level == level && !passes(rule, name)) return false;
    return true;
}

bool WatchScope::trusts(int level, const std::string& path) const
{
    for (const Rule& rule : rules) {
        if (rule.level != level || !rule.privateOnly) continue;
        // Examined before any watch is added: owner, mode, and the folder itself rather than a link.
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (st.st_uid != getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    }
    return true;
}

bool WatchScope::reports(int level, std::string_view name) const
{
    if (!reportMatchingOnly) return true;
    for (const Rule& rule : rules)
        if (rule.level == level && !passes(rule, name)) return false;
    return true;
}

// ---- InotifyTree

InotifyTree::InotifyTree(const QString& root, WatchScope scope, WatchAdder adder)
    : configured_(QDir::cleanPath(QFileInfo(root).absoluteFilePath())),
      scope_(std::move(scope)),
      adder_(std::move(adder)),
      rootPath_(encode(configured_))
{
    if (!adder_)
        adder_ = [](int fd, const char* path, std::uint32_t mask) {
            return inotify_add_watch(fd, path, mask);
        };
}

InotifyTree::~InotifyTree()
{
    // Closing the descriptor ends every watch on it.
    if (fd_ >= 0) close(fd_);
}

int InotifyTree::addWatch(const std::string& path, std::uint32_t mask)
{
    return adder_(fd_, path.c_str(), mask);
}

void InotifyTree::attach(bool report, Events& out)
{
    attachRoot(report, out);
    noteFailures(out);
}

void InotifyTree::attachRoot(bool report, Events& out)
{
    if (fd_ < 0) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            if (isResourceFailure(errno)) failedNow_ = true;
            return;
        }
    }
    const std::string configured = encode(configured_);
    // Each round either watches the root or the folder above it; the root can come and go meanwhile.
    for (int round = 0; round < 16; ++round) {
        if (isDirectory(configured)) {
            if (!nodes_.empty()) clearTree();
            rootPath_ = encode(VirekoPaths::canonicalPath(configured_));
            if (report)
                out.push_back(
                    {rootPath_, WatchFlag::itemCreated | WatchFlag::itemIsDir | WatchFlag::rootChanged});
            watchFrom(rootPath_, 0, -1, report, false, out);
            if (const auto root = byPath_.find(rootPath_); root != byPath_.end()) {
                rootWd_ = root->second;
                dropAncestor();
                return;
            }
            if (isDirectory(configured))
                return;  // there, but not to be watched (no access, or no watches left)
            continue;
        }
        std::string above = parentOf(configured);
        while (above != "/" && !isDirectory(above))
            above = parentOf(above);
        std::string next = configured.substr(above == "/" ? 1 : above.size() + 1);
        next = next.substr(0, next.find('/'));
        const int wd = addWatch(above, ancestorMask);
        if (wd < 0) {
            if (isResourceFailure(errno)) failedNow_ = true;
            return;
        }
        if (ancestorWd_ >= 0 && ancestorWd_ != wd) inotify_rm_watch(fd_, ancestorWd_);
        ancestorWd_ = wd;
        nextName_ = next;
        rootPath_ = configured;
        // The next folder down may have been made while the watch was being added.
        if (!isDirectory(join(above, next))) return;
    }
}

void InotifyTree::read(Events& out)
{
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[readBufferSize];
    for (int round = 0; round < readsPerWake; ++round) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) return;
        process(buffer, static_cast<std::size_t>(length), out);
    }
}

void InotifyTree::process(const char* buffer, std::size_t length, Events& out)
{
    std::size_t at = 0;
    while (at + sizeof(inotify_event) <= length) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const std::size_t size = sizeof(inotify_event) + event.len;
        if (at + size > length) break;
        const char* name = buffer + at + sizeof(inotify_event);
        handle(event, std::string_view(name, event.len ? strnlen(name, event.len) : 0), out);
        at += size;
    }
    finish(out);
    noteFailures(out);
}

void InotifyTree::handle(const inotify_event& event, std::string_view name, Events& out)
{
    if (event.mask & IN_Q_OVERFLOW) {
        overflow_ = true;
        return;
    }
    if (ancestorWd_ >= 0 && event.wd == ancestorWd_ && !nodes_.contains(event.wd)) {
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            if (event.mask & IN_IGNORED) ancestorWd_ = -1;  // the kernel has dropped it already
            reattach_ = true;
        } else if (name == nextName_) {
            reattach_ = true;
        }
        return;
    }
    const auto node = nodes_.find(event.wd);
    if (node == nodes_.end()) return;  // a watch given up already
    const bool isRoot = event.wd == rootWd_;
    const std::string folder = node->second.path;
    const int level = node->second.level + 1;

    if (event.mask & IN_UNMOUNT) {
        // Every watch on that file system goes; the folders under the mount point may be different ones.
        out.push_back({folder, WatchFlag::unmount | WatchFlag::mustScanSubDirs |
                                   (isRoot ? WatchFlag::rootChanged : 0)});
        rewalk_ = true;
        return;
    }
    if (event.mask & IN_IGNORED) {
        forget(event.wd);
        if (isRoot) {
            out.push_back({folder, WatchFlag::mustScanSubDirs | WatchFlag::rootChanged});
            clearTree();
            rewalk_ = true;
        }
        return;
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // A folder below the root is dealt with through its parent's event.
        if (isRoot) {
            const std::uint32_t how =
                (event.mask & IN_DELETE_SELF) ? WatchFlag::itemRemoved : WatchFlag::itemRenamed;
            out.push_back(
                {folder, how | WatchFlag::itemIsDir | WatchFlag::rootChanged | WatchFlag::mustScanSubDirs});
            clearTree();
            rewalk_ = true;
        }
        return;
    }
    if (name.empty()) return;  // the folder's own changes come from its parent too

    const std::string path = join(folder, name);
    if (scope_.reports(level, name)) out.push_back({path, flagsFor(event.mask)});
    if (!(event.mask & IN_ISDIR)) return;
    if (event.mask & (IN_DELETE | IN_MOVED_FROM))
        if (const auto gone = byPath_.find(path); gone != byPath_.end()) forget(gone->second);
    if (!scope_.watches(level, name)) return;
    // A folder left unwatched for its mode may be watched once its mode changes.
    const bool arrived = (event.mask & (IN_CREATE | IN_MOVED_TO)) ||
                         ((event.mask & IN_ATTRIB) && !byPath_.contains(path));
    if (arrived && scope_.trusts(level, path)) watchFrom(path, level, event.wd, true, false, out);
}

void InotifyTree::finish(Events& out)
{
    if (reattach_) {
        reattach_ = false;
        if (rootWd_ < 0) attachRoot(true, out);
    }
    if (overflow_) {
        overflow_ = false;
        rewalk_ = false;
        out.push_back({rootPath_, WatchFlag::mustScanSubDirs | WatchFlag::kernelDropped});
        resync(out);
    } else if (rewalk_) {
        rewalk_ = false;
        resync(out);
    }
}

void InotifyTree::noteFailures(Events& out)
{
    if (!failedNow_) return;
    failedNow_ = false;
    if (degraded_) return;
    degraded_ = true;
    out.push_back({rootPath_, WatchFlag::mustScanSubDirs | WatchFlag::userDropped});
}

void InotifyTree::retry(Events& out)
{
    failedNow_ = false;
    resync(out);
    if (failedNow_) {
        failedNow_ = false;  // still short; the rescan was asked for when the first watch failed
        return;
    }
    if (!degraded_) return;
    degraded_ = false;
    // Whatever happened in the folders that had no watch meanwhile was missed.
    out.push_back({rootPath_, WatchFlag::mustScanSubDirs | WatchFlag::userDropped});
}

void InotifyTree::resync(Events& out)
{
    if (fd_ < 0 || rootWd_ < 0) {
        attachRoot(false, out);
        return;
    }
    if (!isDirectory(rootPath_)) {
        out.push_back({rootPath_, WatchFlag::mustScanSubDirs | WatchFlag::rootChanged});
        clearTree();
        attachRoot(false, out);
        return;
    }
    ++generation_;
    watchFrom(rootPath_, 0, -1, false, true, out);
    // A walk cut short by failed watches cannot tell vanished folders from unvisited ones.
    if (failedNow_) return;
    const auto root = byPath_.find(rootPath_);
    if (root == byPath_.end()) {
        clearTree();
        attachRoot(false, out);
        return;
    }
    rootWd_ = root->second;
    std::vector<int> vanished;
    for (const auto& [wd, node] : nodes_)
        if (node.seen != generation_) vanished.push_back(wd);
    for (const int wd : vanished)
        forget(wd);
}

void InotifyTree::watchFrom(const std::string& path, int level, int parent, bool report, bool descendKnown,
                            Events& out)
{
    struct Folder {
        std::string path;
        int level;
        int parent;
    };
    std::vector<Folder> stack{{path, level, parent}};
    while (!stack.empty()) {
        const Folder folder = std::move(stack.back());
        stack.pop_back();
        const Bound bound = bind(folder.path, folder.level, folder.parent);
        if (bound.wd < 0 || (!bound.isNew && !descendKnown)) continue;
        DIR* dir = opendir(folder.path.c_str());
        if (!dir) continue;
        const int childLevel = folder.level + 1;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            bool isDir = entry->d_type == DT_DIR;
            bool isLink = entry->d_type == DT_LNK;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                isDir = S_ISDIR(st.st_mode);
                isLink = S_ISLNK(st.st_mode);
            }
            const bool watched =
                isDir && scope_.watches(childLevel, name) && scope_.trusts(childLevel, join(folder.path, name));
            if (report && bound.isNew && !isHidden(name) && scope_.reports(childLevel, name)) {
                const std::uint32_t kind = isDir    ? WatchFlag::itemIsDir
                                           : isLink ? WatchFlag::itemIsSymlink
                                                    : WatchFlag::itemIsFile;
                out.push_back({join(folder.path, name), WatchFlag::itemCreated | kind});
            }
            if (watched) stack.push_back({join(folder.path, name), childLevel, bound.wd});
        }
        closedir(dir);
    }
}

InotifyTree::Bound InotifyTree::bind(const std::string& path, int level, int parent)
{
    const int wd = addWatch(path, treeMask);
    if (wd < 0) {
        if (isResourceFailure(errno)) failedNow_ = true;
        return {-1, false};
    }
    // Another folder stood at this path before (its events were lost): forget it and what lay below it.
    if (const auto known = byPath_.find(path); known != byPath_.end() && known->second != wd)
        forget(known->second);

    const auto node = nodes_.find(wd);
    if (node != nodes_.end() && node->second.path == path) {
        node->second.seen = generation_;
        return {wd, false};
    }
    if (node != nodes_.end()) {
        // The same folder under a second path: a loop through a bind mount when the old path still shows
        // it, else a path gone stale because the events of a move were lost.
        struct stat here {};
        struct stat there {};
        if (stat(path.c_str(), &here) == 0 && lstat(node->second.path.c_str(), &there) == 0 &&
            here.st_dev == there.st_dev && here.st_ino == there.st_ino)
            return {-1, false};
        const std::vector<int> children(node->second.children.begin(), node->second.children.end());
        for (const int child : children)
            forget(child);
        if (const auto up = nodes_.find(node->second.parent); up != nodes_.end())
            up->second.children.erase(wd);
        byPath_.erase(node->second.path);
        nodes_.erase(node);
    }
    nodes_.emplace(wd, Node{path, level, parent, {}, generation_});
    byPath_[path] = wd;
    if (const auto up = nodes_.find(parent); up != nodes_.end()) up->second.children.insert(wd);
    return {wd, true};
}

void InotifyTree::forget(int wd)
{
    const auto top = nodes_.find(wd);
    if (top == nodes_.end()) return;
    if (const auto up = nodes_.find(top->second.parent); up != nodes_.end()) up->second.children.erase(wd);
    std::vector<int> stack{wd};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        const auto node = nodes_.find(current);
        if (node == nodes_.end()) continue;
        stack.insert(stack.end(), node->second.children.begin(), node->second.children.end());
        // Fails harmlessly for a watch the kernel has dropped already.
        inotify_rm_watch(fd_, current);
        if (const auto byPath = byPath_.find(node->second.path);
            byPath != byPath_.end() && byPath->second == current)
            byPath_.erase(byPath);
        nodes_.erase(node);
        if (current == rootWd_) rootWd_ = -1;
    }
}

void InotifyTree::clearTree()
{
    for (const auto& entry : nodes_)
        inotify_rm_watch(fd_, entry.first);
    nodes_.clear();
    byPath_.clear();
    rootWd_ = -1;
}

void InotifyTree::dropAncestor()
{
    if (ancestorWd_ >= 0 && !nodes_.contains(ancestorWd_)) inotify_rm_watch(fd_, ancestorWd_);
    ancestorWd_ = -1;
    nextName_.clear();
}

}  // namespace vireko
