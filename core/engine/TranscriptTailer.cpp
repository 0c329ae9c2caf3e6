#include "core/engine/TranscriptTailer.h"

#include "core/engine/TranscriptParser.h"
#include "core/engine/TranscriptSet.h"
#include "core/model/Log.h"
#include "core/model/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

constexpr qsizetype padding = TranscriptParser::padding;

// Reads up to n bytes at a position, going on after short reads; the number read, 0 at the end or on failure.
qint64 readAt(int fd, char* into, qint64 n, quint64 position)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, into + done, size_t(n - done), off_t(position + quint64(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += got;
    }
    return done;
}

// Whether a line begins at the position: at the file's start or just after a line feed.
bool startsLine(int fd, quint64 position)
{
    if (position == 0) return true;
    char before = 0;
    return readAt(fd, &before, 1, position - 1) == 1 && before == '\n';
}

std::optional<Date> creationDate(int fd)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return Date::fromUnix(double(info.stx_btime.tv_sec) + double(info.stx_btime.tv_nsec) / 1e9);
}

std::unique_ptr<char[]> paddedBuffer(qsizetype size)
{
    auto buffer = std::make_unique_for_overwrite<char[]>(size_t(size + padding));
    std::memset(buffer.get() + size, ' ', size_t(padding));
    return buffer;
}

// Bytes read ahead of their line feed, with the parser's padding readable after the room for them.
// Each thread keeps the room of its last buffer for the next file it reads, so the start read's threads do
// not map and fault in a fresh chunk's worth of memory for every transcript.
class LineBuffer {
public:
    LineBuffer()
    {
        Spare& spare = threadSpare();
        data_ = std::move(spare.data);
        capacity_ = std::exchange(spare.capacity, 0);
    }
    ~LineBuffer()
    {
        // A buffer grown for an unusually long line is let go rather than kept by the thread.
        if (capacity_ > keptRoom) return;
        Spare& spare = threadSpare();
        spare.data = std::move(data_);
        spare.capacity = capacity_;
    }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    char* data() { return data_.get(); }
    qsizetype size() const { return size_; }

    // Room for n more bytes after the held ones.
    char* reserve(qsizetype n)
    {
        if (size_ + n > capacity_) {
            const qsizetype capacity = std::max(size_ + n, capacity_ * 2);
            auto grown = paddedBuffer(capacity);
            if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_t(size_));
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void added(qsizetype n) { size_ += n; }
    void keepFrom(qsizetype from)
    {
        std::memmove(data_.get(), data_.get() + from, size_t(size_ - from));
        size_ -= from;
    }
    void clear() { size_ = 0; }
    qsizetype readableFrom(const char* at) const { return data_.get() + capacity_ + padding - at; }

private:
    struct Spare {
        std::unique_ptr<char[]> data;
        qsizetype capacity = 0;
    };
    static constexpr qsizetype keptRoom = 2 * TranscriptSet::defaultChunk;
    static Spare& threadSpare()
    {
        thread_local Spare spare;
        return spare;
    }

    std::unique_ptr<char[]> data_;
    qsizetype capacity_ = 0;
    qsizetype size_ = 0;
};

// The prompt of one line; a line with a tool result never is one.
std::optional<Prompt> promptInLine(const TranscriptTailer::Line& line)
{
    static constexpr std::string_view toolResult = R"("tool_result")";
    if (memmem(line.bytes.data(), size_t(line.bytes.size()), toolResult.data(), toolResult.size())) return {};
    auto record = TranscriptParser::record(line.bytes, line.readable);
    if (!record || !record->promptText || !record->promptID || !record->sessionID || !record->timestamp)
        return {};
    return Prompt{*record->promptID, *record->sessionID, *record->timestamp, *record->promptText};
}

}  // namespace

struct TranscriptTailer::LookBack {
    std::optional<Prompt> prompt;
    QList<SessionTitle> titles;        // in file order
    std::optional<quint64> lineStart;  // just after the nearest line feed before the window's first line
    qint64 peak = 0;                   // the most bytes held at once
};

TranscriptTailer::TranscriptTailer(QUrl url, std::optional<quint64> offset, quint64 window, qint64 chunk,
                                   qint64 lineLimit)
    : url_(std::move(url)),
      path_(url_.toLocalFile()),
      slug_(slugOf(path_)),
      offset_(offset),
      window_(window),
      chunk_(std::max<qint64>(chunk, 1)),
      lineLimit_(std::max<qint64>(lineLimit, 1))
{
}

QString TranscriptTailer::slugOf(const QString& path)
{
    const auto parent = [](QStringView p) { return p.first(std::max<qsizetype>(p.lastIndexOf(u'/'), 0)); };
    const auto name = [](QStringView p) { return p.sliced(p.lastIndexOf(u'/') + 1); };
    QStringView folder = parent(path);
    if (name(folder) == u"subagents") folder = parent(parent(folder));
    return name(folder).toString();
}

void TranscriptTailer::skipLongLine() const
{
    Log::write(Log::Category::ingest, Log::Level::info,
               u"skipped a transcript line longer than %1 bytes in %2"_s,
               {Log::pub(lineLimit_), Log::priv(path_)});
}

void TranscriptTailer::readLines(int fd, const std::function<void(std::span<const Line>)>& deliver)
{
    const off_t endPosition = ::lseek(fd, 0, SEEK_END);
    if (endPosition < 0) return;
    const quint64 end = quint64(endPosition);
    quint64 start = offset_ ? *offset_ : (end > window_ ? end - window_ : 0);
    if (start > end) {
        // Truncated or replaced by a shorter file: read it again from its first byte.
        start = 0;
        discarding_ = false;
    }
    if (start >= end) {
        offset_ = start;
        return;
    }
    // A window that begins inside a line skips the rest of it; one that begins just after a line feed
    // loses nothing. A line too long to gather goes on being skipped from where the last read stopped.
    bool skipping = (!offset_ && !startsLine(fd, start)) || discarding_;

    LineBuffer buffer;
    std::vector<Line> lines;
    quint64 position = start;  // of the next read
    quint64 base = start;      // of the buffer's first byte
    const auto discard = [&] {
        skipLongLine();
        discarding_ = true;
        skipping = true;
        base += quint64(buffer.size());
        buffer.clear();
        offset_ = base;
    };
    while (position < end) {
        const qint64 want = qint64(std::min(quint64(chunk_), end - position));
        char* fresh = buffer.reserve(want);
        const qint64 got = readAt(fd, fresh, want, position);
        if (got <= 0) break;
        position += quint64(got);
        buffer.added(got);

        qsizetype from = 0;  // where complete lines begin in the buffer
        if (skipping) {
            const auto* feed = static_cast<const char*>(std::memchr(fresh, '\n', size_t(got)));
            if (!feed) {
                base += quint64(buffer.size());
                buffer.clear();
                if (discarding_) offset_ = base;
                continue;
            }
            from = feed + 1 - buffer.data();
            skipping = false;
            discarding_ = false;
        }
        const auto* last = static_cast<const char*>(memrchr(fresh, '\n', size_t(got)));
        if (!last) {
            if (buffer.size() > lineLimit_) discard();
            continue;
        }

        const qsizetype consumed = last + 1 - buffer.data();
        lines.clear();
        const char* cursor = buffer.data() + from;
        while (cursor < last) {
            const auto* feed = static_cast<const char*>(std::memchr(cursor, '\n', size_t(last + 1 - cursor)));
            const qsizetype length = feed - cursor;
            if (length > lineLimit_) {
                skipLongLine();
            } else if (length > 0) {
                lines.push_back({QByteArrayView(cursor, length), buffer.readableFrom(cursor)});
            }
            cursor = feed + 1;
        }
        offset_ = base + quint64(consumed);
        if (!lines.empty()) deliver(lines);
        buffer.keepFrom(consumed);
        base = *offset_;
        if (buffer.size() > lineLimit_) discard();
    }
}

void TranscriptTailer::remember(const QList<ToolUse>& uses)
{
    for (const ToolUse& use : uses) {
        if (auto known = toolUses_.find(use.id); known != toolUses_.end()) {
            *known = use;
            continue;
        }
        toolUses_.insert(use.id, use);
        toolUseOrder_.push_back(use.id);
        unanswered_.insert(use.id);
        if (qsizetype(toolUseOrder_.size()) <= toolUseLimit) continue;
        for (qsizetype n = qsizetype(toolUseOrder_.size()) - toolUsesKept; n > 0; --n) {
            toolUses_.remove(toolUseOrder_.front());
            unanswered_.remove(toolUseOrder_.front());
            toolUseOrder_.pop_front();
        }
    }
}

void TranscriptTailer::forgetAnswered()
{
    std::deque<QString> kept;
    for (QString& id : toolUseOrder_) {
        if (unanswered_.contains(id))
            kept.push_back(std::move(id));
        else
            toolUses_.remove(id);
    }
    toolUseOrder_ = std::move(kept);
    toolUses_.squeeze();
}

void TranscriptTailer::fold(std::span<const Line> lines, TranscriptBatch& batch)
{
    QHash<QString, qsizetype> sightingAt;
    for (const Line& line : lines) {
        std::optional<TranscriptRecord> record = TranscriptParser::record(line.bytes, line.readable);
        if (!record) continue;
        remember(record->toolUses);
        for (const QString& id : std::as_const(record->toolResultIDs))
            unanswered_.remove(id);
        if (record->title) {
            record->title->slug = slug_;
            batch.titles.append(std::move(*record->title));
            continue;
        }
        if (!record->sessionID || !record->timestamp) continue;
        const QString& session = *record->sessionID;
        const Date at = *record->timestamp;

        SessionSighting sighting{session, slug_, record->cwd, record->gitBranch, at, batch.fileCreated};
        if (auto known = sightingAt.constFind(session); known != sightingAt.cend()) {
            batch.sessions[*known] = sighting.merged(batch.sessions[*known]);
        } else {
            sightingAt.insert(session, batch.sessions.size());
            batch.sessions.append(std::move(sighting));
        }

        if (record->promptText && record->promptID)
            batch.prompts.append(Prompt{*record->promptID, session, at, *record->promptText});

        const auto candidate = [&](Candidate::Payload payload) {
            Candidate c;
            c.source = Source::transcript;
            c.payload = std::move(payload);
            c.sessionID = session;
            c.slug = slug_;
            c.promptID = record->promptID;
            c.createdAt = at;
            return c;
        };
        QHash<QString, int> imagesOfCall;
        for (const TranscriptImage& image : std::as_const(record->images)) {
            Candidate c = candidate(Candidate::Base64{image.base64, image.fileExtension()});
            const auto call = image.toolUseID ? toolUses_.constFind(*image.toolUseID) : toolUses_.cend();
            if (call != toolUses_.cend() && call->name == "Read"_L1) {
                c.readPath = call->filePath;
            } else if (image.toolUseID) {
                int& index = imagesOfCall[*image.toolUseID];
                c.captureID = *image.toolUseID + u'#' + QString::number(index++);
            }
            batch.candidates.append(std::move(c));
        }

        if (const auto& artifact = record->artifact) {
            std::optional<QString> path = artifact->path;
            if (!path && artifact->toolUseID) {
                if (auto call = toolUses_.constFind(*artifact->toolUseID); call != toolUses_.cend())
                    path = call->filePath;
            }
            batch.candidates.append(
                candidate(ArtifactInfo{artifact->id, artifact->url, artifact->title, path}));
        }
    }
}

static_assert(TranscriptParser::padding <= 4096, "the look-back's memory cap leaves 4 KiB for the padding");

TranscriptTailer::LookBack TranscriptTailer::lookBack(int fd, quint64 p) const
{
    LookBack found;
    // Align with the tail reader, which skips the rest of a line that the window begins inside.
    if (!startsLine(fd, p)) {
        auto head = std::make_unique_for_overwrite<char[]>(size_t(lookBackChunk));
        found.peak = lookBackChunk;
        const qint64 got = readAt(fd, head.get(), lookBackChunk, p);
        if (const void* feed = got > 0 ? std::memchr(head.get(), '\n', size_t(got)) : nullptr)
            p += quint64(static_cast<const char*>(feed) - head.get()) + 1;
    }
    if (p == 0) return found;

    struct Title {
        SessionTitle title;
        quint64 position;
    };
    std::optional<Title> custom;
    std::optional<Title> agentName;
    bool titlesFound = false;
    // `region` starts at file position `start`; its bytes and the padding after them are readable.
    const auto examine = [&](QByteArrayView bytes, const char* region, qsizetype readable, quint64 start) {
        const Line line{bytes, readable - (bytes.data() - region)};
        if (!found.prompt) found.prompt = promptInLine(line);
        if (titlesFound || !TranscriptParser::mayBeTitle(bytes)) return;
        auto record = TranscriptParser::record(line.bytes, line.readable);
        if (!record || !record->title) return;
        std::optional<Title>* slot = record->title->kind == SessionTitle::Kind::custom      ? &custom
                                     : record->title->kind == SessionTitle::Kind::agentName ? &agentName
                                                                                            : nullptr;
        if (!slot || *slot) return;
        record->title->slug = slug_;
        *slot = Title{std::move(*record->title), start + quint64(bytes.data() - region)};
        titlesFound = custom && agentName;
    };

    // Steps go backwards. Each holds its bytes and, after them, the start of the line the step after it
    // began inside (`carry`, up to its first line feed), so that line is whole once its start is read.
    const quint64 origin = p;
    std::vector<char> carry;
    bool carryDropped = false;  // the carried line outgrew its limit: skipped once its start is found
    while (origin - p < lookBackLimit && !(found.prompt && titlesFound) && p > 0) {
        const qint64 n = qint64(std::min(quint64(lookBackChunk), p));
        p -= quint64(n);
        const qsizetype size = qsizetype(n) + qsizetype(carry.size());
        auto buffer = paddedBuffer(size);
        found.peak = std::max(found.peak, qint64(size) + padding);
        char* const at = buffer.get();
        if (readAt(fd, at, n, p) != n) break;
        if (!carry.empty()) std::memcpy(at + n, carry.data(), carry.size());
        carry.clear();
        if (!found.lineStart) {
            if (const void* feed = memrchr(at, '\n', size_t(n)))
                found.lineStart = p + quint64(static_cast<const char*>(feed) - at) + 1;
            else if (p == 0)
                found.lineStart = 0;
        }
        // Before the first line feed of the step lies the end of a line that began earlier, unless the
        // step reached the file's start; it is carried to the next step.
        const char* examineFrom = at;
        if (p != 0) {
            const auto* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(n)));
            examineFrom = feed ? feed + 1 : at + size;
        }
        const char* pieceEnd = at + size;
        bool last = true;  // the piece that ends the region: the carried line
        while (pieceEnd > examineFrom && !(found.prompt && titlesFound)) {
            const auto* feed =
                static_cast<const char*>(memrchr(examineFrom, '\n', size_t(pieceEnd - examineFrom)));
            const char* pieceStart = feed ? feed + 1 : examineFrom;
            if (pieceEnd > pieceStart && !(last && carryDropped))
                examine(QByteArrayView(pieceStart, pieceEnd - pieceStart), at, size + padding, p);
            if (!feed) break;
            last = false;
            pieceEnd = feed;
        }
        if (examineFrom != at + size || p == 0) carryDropped = false;
        if (p == 0) break;
        const qsizetype carried = examineFrom == at + size ? size : examineFrom - 1 - at;
        const qint64 limit = found.prompt ? lookBackTitleLineLimit : lookBackLineLimit;
        if (carryDropped || carried > limit)
            carryDropped = true;
        else
            carry.assign(at, at + carried);
    }

    // In file order, as ingest applies them.
    std::vector<Title> titles;
    for (auto* title : {&agentName, &custom})
        if (*title) titles.push_back(std::move(**title));
    std::sort(titles.begin(), titles.end(),
              [](const Title& a, const Title& b) { return a.position < b.position; });
    for (Title& title : titles)
        found.titles.append(std::move(title.title));
    return found;
}

void TranscriptTailer::read(const Each& each)
{
    // A pipe or device named like a transcript is never opened for reading, so it cannot stall the engine.
    const auto file = RegularFile::open(path_);
    if (!file) return;
    const std::optional<Date> created = creationDate(file->fd());
    LookBack back;
    if (!offset_) {
        struct stat info {};
        if (::fstat(file->fd(), &info) == 0 && quint64(info.st_size) > window_)
            back = lookBack(file->fd(), quint64(info.st_size) - window_);
        lookBackPeak_ = back.peak;
    }
    bool titlesGiven = back.titles.isEmpty();
    const auto started = [&] {
        TranscriptBatch batch;
        batch.fileCreated = created;
        if (back.prompt) batch.prompts.append(*back.prompt);
        if (!titlesGiven) {
            batch.titles = back.titles;
            titlesGiven = true;
        }
        return batch;
    };
    readLines(file->fd(), [&](std::span<const Line> lines) {
        TranscriptBatch batch = started();
        fold(lines, batch);
        each(batch);
    });
    // A window without a line feed lies inside one unfinished line: the next read starts where that line
    // does, so that it is read whole once it is finished rather than cut by a later window.
    if (!offset_) offset_ = back.lineStart;
    if (back.prompt || !titlesGiven) each(started());
}

QList<SessionTitle> TranscriptTailer::titles(const QUrl& url, quint64 bytes)
{
    TranscriptTailer tailer(url, std::nullopt, bytes, titleChunk);
    const auto file = RegularFile::open(tailer.path_);
    if (!file) return {};
    QList<SessionTitle> found;
    tailer.readLines(file->fd(), [&](std::span<const Line> lines) {
        for (const Line& line : lines) {
            if (!TranscriptParser::mayBeTitle(line.bytes)) continue;
            auto record = TranscriptParser::record(line.bytes, line.readable);
            if (!record || !record->title) continue;
            record->title->slug = tailer.slug_;
            found.append(std::move(*record->title));
        }
    });
    return found;
}

}  // namespace vireko
