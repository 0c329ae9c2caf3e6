#include "core/engine/FilePrefetch.h"

#include "core/engine/FileSystem.h"
#include "core/queue/ThreadPriority.h"

#include <algorithm>

namespace vireko {

FilePrefetch::FilePrefetch(std::vector<Request> requests, int threads, QString copyFolder, qint64 readAhead)
    : requests_(std::move(requests)), copyFolder_(std::move(copyFolder)), readAhead_(readAhead),
      slots_(requests_.size())
{
    const std::size_t count = std::min<std::size_t>(std::size_t(std::max(threads, 0)), requests_.size());
    for (std::size_t t = 0; t < count; ++t)
        threads_.emplace_back([this] { work(); });
}

FilePrefetch::~FilePrefetch()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

bool FilePrefetch::hasRoom(std::size_t index) const
{
    return index <= head_ || held_ < readAhead_;
}

void FilePrefetch::work()
{
    // Bulk work, as the pass that asks for it.
    ThreadPriority::setBatch(true);
    std::unique_lock lock(mutex_);
    for (;;) {
        room_.wait(lock, [&] { return stopping_ || next_ >= requests_.size() || hasRoom(next_); });
        if (stopping_ || next_ >= requests_.size()) return;
        const std::size_t i = next_++;
        if (i < head_) continue;  // skipped by the taker meanwhile
        lock.unlock();
        std::optional<PreparedFile> file = prepare(requests_[i], copyFolder_);
        lock.lock();
        Slot& slot = slots_[i];
        slot.bytes = file ? file->content.bytes().size() : 0;
        slot.file = std::move(file);
        slot.done = true;
        if (i >= head_) {
            held_ += slot.bytes;
        } else {
            slot.file.reset();  // its taker went past it while it was read
        }
        done_.notify_all();
    }
}

std::optional<PreparedFile> FilePrefetch::take(std::size_t index)
{
    if (threads_.empty() || index >= requests_.size()) return std::nullopt;
    std::unique_lock lock(mutex_);
    if (index < head_) return std::nullopt;
    // Files passed over are dropped with what they hold.
    for (std::size_t i = head_; i < index; ++i) {
        held_ -= slots_[i].file ? slots_[i].bytes : 0;
        slots_[i].file.reset();
    }
    head_ = index;
    room_.notify_all();
    // A file no thread has started yet is read here rather than waited for.
    if (next_ <= index) {
        next_ = std::max(next_, index + 1);
        lock.unlock();
        std::optional<PreparedFile> file = prepare(requests_[index], copyFolder_);
        lock.lock();
        head_ = std::max(head_, index + 1);
        room_.notify_all();
        return file;
    }
    done_.wait(lock, [&] { return slots_[index].done; });
    Slot& slot = slots_[index];
    std::optional<PreparedFile> file = std::move(slot.file);
    slot.file.reset();
    held_ -= file ? slot.bytes : 0;
    head_ = index + 1;
    room_.notify_all();
    return file;
}

std::optional<PreparedFile> FilePrefetch::prepare(const Request& request, const QString& copyFolder)
{
    const auto before = fs::info(request.path);
    if (!before || !before->isRegular || !before->modified) return std::nullopt;
    auto content = FileContent::open(request.path);
    if (!content) return std::nullopt;
    content->hashAhead();
    std::optional<ImageProbe::Source> image;
    if (request.probe) image = ImageProbe::source(content->bytes());
    // A file written while it was read is not what either of its dates describes.
    const auto after = fs::info(request.path);
    if (!after || after->size != before->size || after->modified != before->modified) return std::nullopt;
    if (!copyFolder.isEmpty()) content->copyAhead(copyFolder);
    return PreparedFile{before->size, *before->modified, std::move(*content), request.probe, std::move(image)};
}

}  // namespace vireko
