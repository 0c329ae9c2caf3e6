#include "core/update/UpdateFeed.h"

#include "core/model/Env.h"
#include "core/model/Hex.h"
#include "core/model/Json.h"
#include "core/model/Text.h"

#include <sodium.h>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

constexpr qsizetype signatureBytes = crypto_sign_BYTES;
constexpr qsizetype publicKeyBytes = crypto_sign_PUBLICKEYBYTES;
static_assert(signatureBytes == 64 && publicKeyBytes == 32);

}  // namespace

// Every blank and line-break character lies in the Basic Multilingual Plane, so code units suffice.
QString UpdateFeed::trimmedText(const QString& text)
{
    const auto blank = [](QChar c) {
        return text::isHorizontalWhitespace(c.unicode()) || text::isLineBreak(c.unicode());
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

// Padded standard base64 with nothing before, inside or after it, decoding to exactly `size` bytes.
std::optional<QByteArray> strictBase64(const QString& text, qsizetype size)
{
    const QByteArray encoded = text.toUtf8();
    // One byte of room more than needed tells "too long" apart from "exactly right".
    QByteArray decoded(size + 1, '\0');
    size_t length = 0;
    const char* end = nullptr;
    const int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                                     encoded.constData(), encoded.size(), nullptr, &length, &end,
                                     sodium_base64_VARIANT_ORIGINAL);
    if (rc != 0 || end != encoded.constData() + encoded.size()) return std::nullopt;
    if (length != static_cast<size_t>(size)) return std::nullopt;
    decoded.truncate(size);
    return decoded;
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isLowerHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// A JSON array whose every element is a string; the reader fails otherwise.
std::optional<QStringList> stringList(json::Reader& reader, QLatin1StringView key)
{
    const auto array = reader.optionalArray(key);
    if (!array) return std::nullopt;
    QStringList list;
    list.reserve(array->size());
    for (const QJsonValue& value : *array) {
        if (!value.isString()) {
            reader.fail();
            return std::nullopt;
        }
        list.append(value.toString());
    }
    return list;
}

qint64 requiredWhole(json::Reader& reader, QLatin1StringView key)
{
    const auto value = reader.optionalWhole(key);
    if (!value) reader.fail();
    return value.value_or(0);
}

std::optional<UpdateFeed::WireGroup> wireGroup(const QJsonValue& value)
{
    auto reader = json::Reader::of(value);
    UpdateFeed::WireGroup group;
    group.label = reader.optionalText("label"_L1);
    group.notes = stringList(reader, "notes"_L1);
    if (!reader.ok()) return std::nullopt;
    return group;
}

std::optional<UpdateFeed::WireRelease> wireRelease(const QJsonValue& value)
{
    auto reader = json::Reader::of(value);
    UpdateFeed::WireRelease release;
    release.version = reader.text("version"_L1);
    release.build = requiredWhole(reader, "build"_L1);
    release.date = reader.optionalText("date"_L1);
    release.notes = stringList(reader, "notes"_L1);
    if (const auto groups = reader.optionalArray("groups"_L1)) {
        release.groups.emplace();
        for (const QJsonValue& entry : *groups) {
            auto group = wireGroup(entry);
            if (!group) return std::nullopt;
            release.groups->append(std::move(*group));
        }
    }
    if (!reader.ok()) return std::nullopt;
    return release;
}

}  // namespace

UpdateFeed::Release::Release(QString version, qint64 build, std::optional<QString> date, QStringList notes,
                             QList<Group> groups)
    : version(std::move(version)),
      build(build),
      date(std::move(date)),
      notes(std::move(notes)),
      groups(std::move(groups))
{
    if (this->groups.isEmpty()) this->groups = {Group{QString(), this->notes}};
}

std::optional<UpdateFeed> UpdateFeed::parse(const QByteArray& data, bool allowInsecureLocal)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;

    json::Reader reader(document.object());
    const QString version = reader.text("version"_L1);
    const qint64 build = requiredWhole(reader, "build"_L1);
    const QString minimum = reader.text("minimumSystemVersion"_L1);
    const QString url = reader.text("url"_L1);
    const QString sha256 = reader.text("sha256"_L1);
    const QString signature = reader.text("signature"_L1);
    const auto changelog = reader.optionalText("changelogURL"_L1);
    std::optional<QList<WireRelease>> wireReleases;
    if (const auto array = reader.optionalArray("releases"_L1)) {
        wireReleases.emplace();
        wireReleases->reserve(array->size());
        for (const QJsonValue& entry : *array) {
            auto release = wireRelease(entry);
            if (!release) return std::nullopt;
            wireReleases->append(std::move(*release));
        }
    }
    if (!reader.ok()) return std::nullopt;

    if (version.isEmpty() || build <= 0 || !versionParts(minimum)) return std::nullopt;
    auto archive = releaseURL(url, allowInsecureLocal);
    if (!archive) return std::nullopt;
    // Only ASCII digits count: a digest in any other script could never match the archive's.
    const QString digest = sha256.toLower();
    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), isLowerHexDigit))
        return std::nullopt;
    auto signatureData = strictBase64(signature, signatureBytes);
    if (!signatureData) return std::nullopt;

    UpdateFeed feed;
    feed.version = version;
    feed.build = build;
    feed.minimumSystemVersion = minimum;
    feed.url = std::move(*archive);
    feed.sha256 = digest;
    feed.signature = std::move(*signatureData);
    if (changelog) feed.changelogURL = releaseURL(*changelog, allowInsecureLocal);
    feed.releases = releasesFrom(wireReleases);
    return feed;
}

std::optional<QUrl> UpdateFeed::releaseURL(const QString& text, bool allowInsecureLocal)
{
    const QString trimmed = trimmedText(text);
    if (trimmed.isEmpty()) return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // QUrl lower-cases the scheme; the rule takes it exactly as written.
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 0) return std::nullopt;
    const QStringView scheme = QStringView(trimmed).left(colon);
    if (scheme == u"https") return url;
    if (allowInsecureLocal && scheme == u"http") {
        const QString host = url.host();
        if (host == u"localhost" || host == u"127.0.0.1" || host == u"::1") return url;
    }
    return std::nullopt;
}

std::optional<QByteArray> UpdateFeed::publicKey(const QString& text)
{
    return strictBase64(trimmedText(text), publicKeyBytes);
}

std::optional<OperatingSystemVersion> UpdateFeed::versionParts(const QString& text)
{
    const QStringList pieces = text.split(u'.', Qt::KeepEmptyParts);
    if (pieces.size() < 1 || pieces.size() > 3) return std::nullopt;
    qint64 numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece.isEmpty()) return std::nullopt;
        const auto value = Env::parseInteger(piece);
        if (!value || *value < 0) return std::nullopt;
        numbers[i] = *value;
    }
    return OperatingSystemVersion{numbers[0], numbers[1], numbers[2]};
}

QStringList UpdateFeed::cleanNotes(const std::optional<QStringList>& notes)
{
    QStringList cleaned;
    if (!notes) return cleaned;
    for (const QString& note : *notes) {
        QString text = trimmedText(note);
        if (!text.isEmpty()) cleaned.append(std::move(text));
    }
    return cleaned;
}

std::optional<UpdateFeed::Release> UpdateFeed::releaseFrom(const WireRelease& wire)
{
    const QString version = trimmedText(wire.version);
    QStringList notes = cleanNotes(wire.notes);
    if (version.isEmpty() || wire.build <= 0 || notes.isEmpty()) return std::nullopt;

    QList<Release::Group> groups;
    qsizetype budget = noteLimit;
    for (const WireGroup& group : wire.groups.value_or(QList<WireGroup>{})) {
        if (budget == 0) break;
        QStringList kept = cleanNotes(group.notes);
        if (kept.isEmpty()) continue;
        if (kept.size() > budget) kept.resize(budget);
        budget -= kept.size();
        groups.append({trimmedText(group.label.value_or(QString())), std::move(kept)});
    }

    std::optional<QString> date;
    if (wire.date) {
        QString text = trimmedText(*wire.date);
        if (!text.isEmpty()) date = std::move(text);
    }
    if (notes.size() > noteLimit) notes.resize(noteLimit);
    return Release(version, wire.build, std::move(date), std::move(notes), std::move(groups));
}

QList<UpdateFeed::Release> UpdateFeed::releasesFrom(const std::optional<QList<WireRelease>>& wire)
{
    QList<Release> history;
    if (!wire) return history;
    for (const WireRelease& entry : *wire)
        if (auto release = releaseFrom(entry)) history.append(std::move(*release));
    std::stable_sort(history.begin(), history.end(),
                     [](const Release& a, const Release& b) { return a.build > b.build; });
    if (history.size() > releaseLimit) history.resize(releaseLimit);
    return history;
}

QList<UpdateFeed::Release> UpdateFeed::notes(qint64 since) const
{
    QList<Release> newer;
    for (const Release& release : releases)
        if (release.build > since) newer.append(release);
    return newer;
}

bool UpdateFeed::verify(const QByteArray& zip, const QByteArray& publicKey) const
{
    if (publicKey.size() != publicKeyBytes || signature.size() != signatureBytes) return false;
    // The digest is cheap and names the archive; the signature is checked only for the right bytes.
    if (Hex::sha256(zip) != sha256) return false;
    if (!sodiumReady()) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(zip.constData()),
                                       static_cast<unsigned long long>(zip.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

UpdateFeed::Offer UpdateFeed::offer(qint64 currentBuild, const OperatingSystemVersion& system,
                                    std::optional<qint64> skippedBuild, bool manual) const
{
    if (currentBuild >= build) return Offer::upToDate;
    const auto minimum = versionParts(minimumSystemVersion);
    if (!minimum || system < *minimum) return Offer::needsNewerSystem;
    if (!manual && skippedBuild && *skippedBuild >= build) return Offer::skipped;
    return Offer::available;
}

size_t qHash(const UpdateFeed::Release::Group& group, size_t seed)
{
    return qHashMulti(seed, group.label, group.notes);
}

size_t qHash(const UpdateFeed::Release& release, size_t seed)
{
    seed = qHashMulti(seed, release.version, release.build, release.notes);
    seed = release.date ? qHashMulti(seed, true, *release.date) : qHashMulti(seed, false);
    for (const auto& group : release.groups)
        seed = qHashMulti(seed, qHash(group));
    return seed;
}

}  // namespace vireko
