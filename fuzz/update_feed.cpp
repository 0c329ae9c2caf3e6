// Fuzzes the update feed reader: any bytes either fail or give a feed that keeps every promise of its type.
#include "core/update/UpdateFeed.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

using namespace vireko;

namespace {

void require(bool condition)
{
    if (!condition) __builtin_trap();
}

bool isLowerHex(const QString& text)
{
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

void checkRelease(const UpdateFeed::Release& release)
{
    require(!release.version.isEmpty() && release.version == UpdateFeed::trimmedText(release.version));
    require(release.build > 0);
    require(!release.date ||
            (!release.date->isEmpty() && *release.date == UpdateFeed::trimmedText(*release.date)));
    require(!release.notes.isEmpty() && release.notes.size() <= UpdateFeed::noteLimit);
    require(!release.groups.isEmpty());
    qsizetype groupNotes = 0;
    for (const auto& group : release.groups) {
        require(!group.notes.isEmpty());
        require(group.label == UpdateFeed::trimmedText(group.label));
        for (const QString& note : group.notes)
            require(!note.isEmpty() && note == UpdateFeed::trimmedText(note));
        groupNotes += group.notes.size();
    }
    require(groupNotes <= UpdateFeed::noteLimit);
}

void checkURL(const QUrl& url, bool allowInsecureLocal)
{
    require(!url.host().isEmpty());
    require(url.scheme() == u"https" || (allowInsecureLocal && url.scheme() == u"http"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const bool allowInsecureLocal : {false, true}) {
        const auto feed = UpdateFeed::parse(bytes, allowInsecureLocal);
        if (!feed) continue;
        require(!feed->version.isEmpty() && feed->build > 0);
        require(UpdateFeed::versionParts(feed->minimumSystemVersion).has_value());
        checkURL(feed->url, allowInsecureLocal);
        if (feed->changelogURL) checkURL(*feed->changelogURL, allowInsecureLocal);
        require(feed->sha256.size() == 64 && isLowerHex(feed->sha256));
        require(feed->signature.size() == 64);
        require(feed->releases.size() <= UpdateFeed::releaseLimit);
        for (qsizetype i = 0; i < feed->releases.size(); ++i) {
            checkRelease(feed->releases[i]);
            if (i > 0) require(feed->releases[i - 1].build >= feed->releases[i].build);
        }
        require(feed->notes(feed->build - 1).size() <= feed->releases.size());
        (void)feed->offer(feed->build - 1, OperatingSystemVersion{2, 36, 0}, feed->build, false);
        require(!feed->verify(bytes, QByteArray(32, '\0')));
    }

    // The same bytes as the text of an address, a key and a version.
    const QString text = QString::fromUtf8(bytes);
    if (const auto url = UpdateFeed::releaseURL(text, true)) checkURL(*url, true);
    if (const auto key = UpdateFeed::publicKey(text)) require(key->size() == 32);
    (void)UpdateFeed::versionParts(text);
    return 0;
}
