#include "core/compare/CompareState.h"

#include "core/compare/CompareNavigation.h"

#include <QHash>
#include <QPointer>

namespace vireko {

CompareState::CompareState(CompareDecoder* decoder, QObject* parent) : QObject(parent), decoder_(decoder)
{
}

void CompareState::setTitle(const QString& title)
{
    if (title_ == title) return;
    title_ = title;
    Q_EMIT changed(titleField);
}

void CompareState::setMode(CompareMode mode)
{
    if (mode_ == mode) return;
    mode_ = mode;
    Q_EMIT changed(modeField);
}

void CompareState::setWipe(double wipe)
{
    if (wipe_ == wipe) return;
    wipe_ = wipe;
    Q_EMIT changed(wipeField);
}

void CompareState::setPresented(bool presented)
{
    if (presented_ == presented) return;
    presented_ = presented;
    Q_EMIT changed(presentedField);
}

std::optional<CompareEntry> CompareState::shownEntry() const
{
    if (index_ < 0 || index_ >= entries_.size()) return std::nullopt;
    return entries_.at(index_);
}

void CompareState::step(int delta)
{
    show(CompareNavigation::step(index_, delta, int(entries_.size())));
}

void CompareState::show(int index)
{
    if (index < 0 || index >= entries_.size() || index == index_) return;
    index_ = index;
    Q_EMIT changed(indexField);
}

void CompareState::load(const QList<CompareEntry>& entries, const std::optional<CompareImage>& placeholder,
                        double maxPixel)
{
    entries_ = entries;
    maxPixel_ = maxPixel;
    const int count = int(entries_.size());
    index_ = count - 1;
    images_.clear();
    placeholderURL_.reset();
    if (placeholder && count > 0) {
        images_.insert(count - 1, *placeholder);
        placeholderURL_ = entries_.last().url;
    }
    Q_EMIT changed(entriesField | indexField | imagesField);
    loadImages();
}

void CompareState::update(const QString& title, const QList<CompareEntry>& entries)
{
    if (entries.isEmpty()) return;
    setTitle(title);
    if (entries == entries_) return;

    const auto shown = shownEntry();
    const std::optional<QUrl> shownURL = shown ? std::optional(shown->url) : std::nullopt;
    const bool wasNewest = index_ == entries_.size() - 1;

    QHash<QUrl, CompareImage> imageByURL;
    QHash<QUrl, Size> pixelsByURL;
    for (const CompareEntry& old : entries_) {
        if (const auto it = images_.constFind(old.id); it != images_.cend()) imageByURL.insert(old.url, *it);
        if (old.pixels) pixelsByURL.insert(old.url, *old.pixels);
    }

    entries_ = entries;
    for (CompareEntry& entry : entries_) {
        if (!entry.pixels) {
            if (const auto it = pixelsByURL.constFind(entry.url); it != pixelsByURL.cend())
                entry.pixels = *it;
        }
    }
    images_.clear();
    QList<QUrl> urls;
    for (const CompareEntry& entry : entries_) {
        if (const auto it = imageByURL.constFind(entry.url); it != imageByURL.cend())
            images_.insert(entry.id, *it);
        urls.append(entry.url);
    }
    index_ = CompareNavigation::follow(shownURL, wasNewest, urls);
    Q_EMIT changed(entriesField | indexField | imagesField);
    loadImages();
}

void CompareState::loadImages()
{
    cancelLoading();
    pending_.clear();
    for (const CompareEntry& entry : entries_) {
        if (!images_.contains(entry.id) || entry.url == placeholderURL_) pending_.append(entry);
    }
    if (pending_.isEmpty() || !decoder_) return;
    loading_ = true;
    decodeNext(generation_);
}

void CompareState::cancelLoading()
{
    ++generation_;
    loading_ = false;
}

void CompareState::clear()
{
    cancelLoading();
    pending_.clear();
    images_.clear();
    entries_.clear();
    placeholderURL_.reset();
    Q_EMIT changed(entriesField | imagesField);
}

void CompareState::decodeNext(quint64 generation)
{
    if (generation != generation_) return;
    if (pending_.isEmpty()) {
        loading_ = false;
        return;
    }
    const CompareEntry entry = pending_.takeLast();
    QPointer<CompareState> self(this);
    decoder_->decode(entry.url, maxPixel_, [self, generation, entry](CompareDecoded decoded) {
        if (!self) return;
        self->applyDecoded(generation, entry, decoded);
    });
}

void CompareState::applyDecoded(quint64 generation, const CompareEntry& entry, const CompareDecoded& decoded)
{
    // A load cancelled while this decode ran: its result is no longer wanted.
    if (generation != generation_) return;
    const int i = entry.id;
    if (decoded.image && i >= 0 && i < entries_.size() && entries_.at(i).url == entry.url) {
        int fields = imagesField;
        if (!entries_.at(i).pixels && decoded.pixels) {
            entries_[i].pixels = decoded.pixels;
            fields |= entriesField;
        }
        images_.insert(i, *decoded.image);
        if (placeholderURL_ == entry.url) placeholderURL_.reset();
        Q_EMIT changed(fields);
    }
    decodeNext(generation);
}

}  // namespace vireko
