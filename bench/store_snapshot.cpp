// The cost of one snapshot build (`Store::snapshot(500)`, after a change) in stores of 20,000 and 80,000
// items with their sessions and prompts, next to copying every item out of the table and sorting them all,
// the way a snapshot that ignores its limit would, in the same run.
// Usage: bench_store_snapshot [items of the smaller store (20000)]
#include "core/store/Store.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 limit = 500;
constexpr int rounds = 40;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Figures {
    double snapshot = 0;  // median seconds of one build
    double fullSort = 0;  // median seconds of copying and sorting every item
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(int count)
{
    QTemporaryDir dir;
    Store store(dir.path());
    std::mt19937 random(11);
    const Date now = Date::now();
    for (int s = 0; s < count / 50; ++s)
        for (int p = 0; p < 10; ++p)
            store.upsert(Prompt{u"p%1-%2"_s.arg(s).arg(p), u"s%1"_s.arg(s), now - double(random() % 864000),
                                u"a prompt"_s});
    for (int i = 0; i < count; ++i) {
        ShelfItem item;
        item.id = u"item-%1"_s.arg(i);
        item.kind = ShelfItemKind::image;
        item.title = u"shot-%1.png"_s.arg(i);
        item.sessionID = u"s%1"_s.arg(i % std::max(1, count / 50));
        item.sourceKinds = {Source::scratchpad};
        item.sourcePath = u"/home/dev/project/shots/shot-%1.png"_s.arg(i);
        item.createdAt = now - double(random() % 864000);
        store.upsert(item);
    }
    Figures figures;
    std::vector<double> builds;
    std::vector<double> sorts;
    for (int round = 0; round < rounds; ++round) {
        // A landed thumbnail: a new revision, so the next snapshot is built anew.
        store.thumbnailLanded(u"item-%1"_s.arg(round));
        auto start = std::chrono::steady_clock::now();
        const Snapshot snapshot = store.snapshot(limit);
        builds.push_back(seconds(start));
        if (snapshot.items.size() != std::min<qsizetype>(limit, count)) std::abort();

        start = std::chrono::steady_clock::now();
        QList<ShelfItem> all = store.items().values();
        std::sort(all.begin(), all.end(),
                  [](const ShelfItem& a, const ShelfItem& b) { return a.createdAt > b.createdAt; });
        all.resize(std::min<qsizetype>(limit, all.size()));
        sorts.push_back(seconds(start));
    }
    figures.snapshot = median(builds);
    figures.fullSort = median(sorts);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const Figures small = measure(count);
    const Figures large = measure(4 * count);
    const double ratio = large.snapshot / small.snapshot;
    std::printf("snapshot(%lld), median of %d builds: %.2f ms at %d items, %.2f ms at %d items\n",
                (long long)limit, rounds, small.snapshot * 1e3, count, large.snapshot * 1e3, 4 * count);
    std::printf(
        "snapshot at 4x the store: %.2fx the 1x build; reference copying and sorting every item %.2f ms and "
        "%.2f ms (%.2fx); goal <= 4x: %s\n",
        ratio, small.fullSort * 1e3, large.fullSort * 1e3, large.fullSort / small.fullSort,
        ratio <= 4.0 ? "met" : "NOT met");
    return ratio <= 4.0 ? 0 : 1;
}
