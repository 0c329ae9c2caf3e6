// One watched root on inotify: a watch for every folder of the root within its scope, kept up to date as
// folders come and go, and the kernel's events turned into path-and-flag events.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct inotify_event;

namespace vireko {

// Event flag bits, with the meanings of the common file-event flag set.
struct WatchFlag {
    // The three that ask for a rescan of the root.
    static constexpr std::uint32_t mustScanSubDirs = 0x00000001;
    static constexpr std::uint32_t userDropped = 0x00000002;    // we could not follow: a watch failed
    static constexpr std::uint32_t kernelDropped = 0x00000004;  // the kernel's event queue overflowed
    static constexpr std::uint32_t rescanMask = 0x00000007;

    static constexpr std::uint32_t rootChanged = 0x00000020;  // the root appeared, went away or was replaced
    static constexpr std::uint32_t unmount = 0x00000080;      // the file system of the path was unmounted
    static constexpr std::uint32_t itemCreated = 0x00000100;
    static constexpr std::uint32_t itemRemoved = 0x00000200;
    static constexpr std::uint32_t itemInodeMetaMod = 0x00000400;
    static constexpr std::uint32_t itemRenamed = 0x00000800;
    static constexpr std::uint32_t itemModified = 0x00001000;
    static constexpr std::uint32_t itemIsFile = 0x00010000;
    static constexpr std::uint32_t itemIsDir = 0x00020000;
    static constexpr std::uint32_t itemIsSymlink = 0x00040000;
};

// Which folders below a root get watches. Hidden folders never do.
struct WatchScope {
    static constexpr int unbounded = -1;
    // Only folders on this level or above are watched: 0 watches the root alone, 1 also the folders in it.
    int depth = unbounded;
    struct Rule {
        int level;         // 1 for the folders directly in the root
        std::string name;  // folders on that level are watched only when named so,
        bool prefix;       // or, when set, when their names begin with it
        // Only folders of this user's that nobody else may write, and no links: a shared folder where
        // anyone may make folders cannot spend this user's watches.
        bool privateOnly = false;
    };
    std::vector<Rule> rules;
    // Entries on a level with a rule are reported only when their names pass it (files included).
    bool reportMatchingOnly = false;

    // Every folder, at any depth.
    static WatchScope everything() { return {}; }
    // Down to <root>/<slug>/<session>/scratchpad, never inside a scratchpad.
    static WatchScope scratchRoot();
    // Down to <root>/<slug>/<session>/subagents.
    static WatchScope projectsRoot();
    // The shared temporary folder: only the browser's "claude-chrome-screenshots-" folders in it.
    static WatchScope screenshotRoot();

    bool watches(int level, std::string_view name) const;
    // Whether the folder at `path` on `level` may be watched as far as its owner and mode go.
    bool trusts(int level, const std::string& path) const;
    bool reports(int level, std::string_view name) const;
};

class InotifyTree {
public:
    struct Event {
        std::string path;  // canonical folder path, "/", entry name; bytes as the file system holds them
        std::uint32_t flags;
    };
    using Events = std::vector<Event>;
    // Stands in for inotify_add_watch (tests make it fail); returns a watch descriptor, or -1 with errno set.
    using WatchAdder = std::function<int(int fd, const char* path, std::uint32_t mask)>;

    InotifyTree(const QString& root, WatchScope scope, WatchAdder adder = {});
    ~InotifyTree();
    InotifyTree(const InotifyTree&) = delete;
    InotifyTree& operator=(const InotifyTree&) = delete;

    // Opens the descriptor and watches the root's tree, or the nearest existing folder above a root that is
    // missing. With `report`, a root that is found is reported along with everything its tree holds.
    void attach(bool report, Events& out);
    // Reads and handles what the descriptor holds, a bounded amount per call so that a flood cannot starve
    // the queue (the descriptor then stays readable).
    void read(Events& out);
    // Handles a buffer of raw events as the descriptor delivers them.
    void process(const char* buffer, std::size_t length, Events& out);
    // True while a watch or the descriptor itself failed for want of resources; `retry` tries again.
    bool needsRetry() const { return degraded_; }
    void retry(Events& out);

    int fd() const { return fd_; }
    std::size_t watchCount() const { return nodes_.size() + (ancestorWd_ >= 0 ? 1 : 0); }
    // The root as reported: canonical once it exists.
    const std::string& rootPath() const { return rootPath_; }
    // The root folder's watch descriptor, -1 while it has none.
    int rootWatch() const { return rootWd_; }

private:
    struct Node {
        std::string path;
        int level;
        int parent;
        std::unordered_set<int> children;
        std::uint64_t seen;
    };
    struct Bound {
        int wd;
        bool isNew;
    };

    void attachRoot(bool report, Events& out);
    void handle(const inotify_event& event, std::string_view name, Events& out);
    void finish(Events& out);
    void noteFailures(Events& out);
    // Watches `path` and the folders below it within the scope. With `report`, the entries of folders that
    // were not watched before are reported; with `descendKnown`, folders already watched are walked too.
    void watchFrom(const std::string& path, int level, int parent, bool report, bool descendKnown,
                   Events& out);
    Bound bind(const std::string& path, int level, int parent);
    void resync(Events& out);
    void forget(int wd);
    void clearTree();
    void dropAncestor();
    int addWatch(const std::string& path, std::uint32_t mask);

    QString configured_;
    WatchScope scope_;
    WatchAdder adder_;
    int fd_ = -1;
    std::string rootPath_;
    int rootWd_ = -1;
    std::unordered_map<int, Node> nodes_;
    std::unordered_map<std::string, int> byPath_;
    std::uint64_t generation_ = 0;
    // While the root is missing: the nearest existing folder above it, and the name that leads down.
    int ancestorWd_ = -1;
    std::string nextName_;
    // Work left for the end of a buffer of events.
    bool overflow_ = false;
    bool rewalk_ = false;
    bool reattach_ = false;
    // A resource failure since the last complete walk; `failedNow_` notes one in the walk under way.
    bool degraded_ = false;
    bool failedNow_ = false;
};

}  // namespace vireko
