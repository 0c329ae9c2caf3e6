#include "core/model/UserDefaults.h"

#include "core/model/AtomicFile.h"

#include "core/model/Json.h"
#include "core/model/Log.h"
#include "core/model/RegularFile.h"
#include "core/model/VirekoPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace vireko {

DefaultsValue::DefaultsValue(const QStringList& texts)
{
    List list;
    list.reserve(texts.size());
    for (const QString& text : texts)
        list.emplace_back(text);
    value_ = std::move(list);
}

template <typename T>
std::optional<T> DefaultsValue::held() const
{
    if (const T* value = std::get_if<T>(&value_)) return *value;
    return std::nullopt;
}

std::optional<bool> DefaultsValue::boolean() const
{
    return held<bool>();
}

std::optional<qint64> DefaultsValue::whole() const
{
    return held<qint64>();
}

std::optional<double> DefaultsValue::number() const
{
    if (auto value = held<double>()) return value;
    if (auto value = held<qint64>()) {
        const double converted = double(*value);
        // Only whole numbers that a double holds exactly.
        if (converted >= -0x1p63 && converted < 0x1p63 && qint64(converted) == *value) return converted;
    }
    return std::nullopt;
}

std::optional<QString> DefaultsValue::text() const
{
    return held<QString>();
}

std::optional<Date> DefaultsValue::date() const
{
    return held<Date>();
}

std::optional<QStringList> DefaultsValue::textList() const
{
    const List* items = list();
    if (!items) return std::nullopt;
    QStringList texts;
    texts.reserve(qsizetype(items->size()));
    for (const DefaultsValue& item : *items) {
        auto text = item.text();
        if (!text) return std::nullopt;
        texts.append(*text);
    }
    return texts;
}

std::optional<std::map<QString, QString>> DefaultsValue::textDictionary() const
{
    const Dictionary* entries = dictionary();
    if (!entries) return std::nullopt;
    std::map<QString, QString> texts;
    for (const auto& [key, value] : *entries) {
        auto text = value.text();
        if (!text) return std::nullopt;
        texts.emplace(key, *text);
    }
    return texts;
}

namespace {

// The file holds one object; each value is an object with one key naming its type, so that a whole number
// and a number, or a date and a number, stay apart.
constexpr auto boolTag = "bool"_L1;
constexpr auto wholeTag = "int"_L1;
constexpr auto numberTag = "real"_L1;
constexpr auto textTag = "text"_L1;
constexpr auto listTag = "list"_L1;
constexpr auto dictionaryTag = "dict"_L1;
constexpr auto dateTag = "date"_L1;

std::optional<QJsonObject> encodeDictionary(const DefaultsDictionary& dictionary);

std::optional<QJsonValue> encode(const DefaultsValue& value)
{
    QJsonObject tagged;
    switch (value.type()) {
        case DefaultsValue::Type::boolean:
            tagged.insert(boolTag, *value.boolean());
            break;
        case DefaultsValue::Type::whole:
            tagged.insert(wholeTag, *value.whole());
            break;
        case DefaultsValue::Type::number: {
            const double number = *value.number();
            if (!std::isfinite(number)) return std::nullopt;
            tagged.insert(numberTag, number);
            break;
        }
        case DefaultsValue::Type::text:
            tagged.insert(textTag, *value.text());
            break;
        case DefaultsValue::Type::list: {
            QJsonArray array;
            for (const DefaultsValue& item : *value.list()) {
                auto encoded = encode(item);
                if (!encoded) return std::nullopt;
                array.append(*encoded);
            }
            tagged.insert(listTag, array);
            break;
        }
        case DefaultsValue::Type::dictionary: {
            auto object = encodeDictionary(*value.dictionary());
            if (!object) return std::nullopt;
            tagged.insert(dictionaryTag, *object);
            break;
        }
        case DefaultsValue::Type::date: {
            const Date date = *value.date();
            if (!date.isFinite()) return std::nullopt;
            tagged.insert(dateTag, date.seconds);
            break;
        }
    }
    return tagged;
}

std::optional<QJsonObject> encodeDictionary(const DefaultsDictionary& dictionary)
{
    QJsonObject object;
    for (const auto& [key, value] : dictionary) {
        auto encoded = encode(value);
        if (!encoded) return std::nullopt;
        object.insert(key, *encoded);
    }
    return object;
}

std::optional<DefaultsDictionary> decodeDictionary(const QJsonObject& object);

std::optional<DefaultsValue> decode(const QJsonValue& json)
{
    if (!json.isObject()) return std::nullopt;
    const QJsonObject tagged = json.toObject();
    if (tagged.size() != 1) return std::nullopt;
    const QString tag = tagged.begin().key();
    const QJsonValue inner = tagged.begin().value();
    if (tag == boolTag && inner.isBool()) return DefaultsValue(inner.toBool());
    if (tag == wholeTag) {
        if (auto whole = json::wholeNumber(inner)) return DefaultsValue(*whole);
        return std::nullopt;
    }
    if (tag == numberTag && inner.isDouble()) return DefaultsValue(inner.toDouble());
    if (tag == textTag && inner.isString()) return DefaultsValue(inner.toString());
    if (tag == dateTag && inner.isDouble()) return DefaultsValue(Date(inner.toDouble()));
    if (tag == listTag && inner.isArray()) {
        DefaultsValue::List list;
        for (const QJsonValue& item : inner.toArray()) {
            auto decoded = decode(item);
            if (!decoded) return std::nullopt;
            list.push_back(std::move(*decoded));
        }
        return DefaultsValue(std::move(list));
    }
    if (tag == dictionaryTag && inner.isObject()) {
        auto dictionary = decodeDictionary(inner.toObject());
        if (!dictionary) return std::nullopt;
        return DefaultsValue(std::move(*dictionary));
    }
    return std::nullopt;
}

std::optional<DefaultsDictionary> decodeDictionary(const QJsonObject& object)
{
    DefaultsDictionary dictionary;
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto decoded = decode(it.value());
        if (!decoded) return std::nullopt;
        dictionary.emplace(it.key(), std::move(*decoded));
    }
    return dictionary;
}

// One lock for every store of the process: two stores on the same file must not interleave their
// read-modify-write cycles.
std::mutex& storeLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

QString UserDefaults::standardPath()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configHome.startsWith(u'/')) configHome = VirekoPaths::homeDirectory() + u"/.config"_s;
    if (configHome.endsWith(u'/')) configHome.chop(1);
    return configHome + u"/vireko/defaults.json"_s;
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults store(standardPath());
    return store;
}

std::optional<UserDefaults::Stamp> UserDefaults::stampOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return Stamp{info.st_dev, info.st_ino, qint64(info.st_size),
                 qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                 qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

const DefaultsDictionary& UserDefaults::readLocked() const
{
    std::optional<QByteArray> bytes;
    std::optional<Stamp> stamp;
    if (auto file = RegularFile::open(path_)) {
        stamp = stampOf(file->fd());
        // The file as it was last read or written: its contents are known.
        if (stamp && stamp == stamp_) return cache_;
        bytes = file->read();
    }
    stamp_.reset();
    cache_.clear();
    if (!bytes) {
        // No file yet is an empty store; anything else in the way (a folder, a pipe, an unreadable file) is
        // moved aside below so that a later write does not fail forever.
        if (!QFileInfo::exists(path_) && !QFileInfo(path_).isSymLink()) return cache_;
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            if (auto dictionary = decodeDictionary(document.object())) {
                cache_ = std::move(*dictionary);
                stamp_ = stamp;
                return cache_;
            }
        }
    }
    if (const auto backup = moveAsideUnreadable(path_, QDateTime::currentDateTimeUtc())) {
        Log::write(Log::Category::app, Log::Level::error, u"user defaults unreadable, moved aside to %1"_s,
                   {Log::priv(*backup)});
        reset(*backup);
    } else {
        Log::write(Log::Category::app, Log::Level::error, u"user defaults unreadable and not moved: %1"_s,
                   {Log::pub(QString::fromLocal8Bit(strerror(errno)))});
    }
    return cache_;
}

void UserDefaults::reset(const QString& backup) const
{
    if (onReset_)
        onReset_(backup);
    else
        pendingResets_.append(backup);
}

void UserDefaults::setOnReset(ResetHandler handler)
{
    const std::lock_guard guard(storeLock());
    onReset_ = std::move(handler);
    if (!onReset_) return;
    for (const QString& backup : std::exchange(pendingResets_, {}))
        onReset_(backup);
}

std::optional<DefaultsValue> UserDefaults::value(const QString& key) const
{
    const std::lock_guard guard(storeLock());
    const DefaultsDictionary& dictionary = readLocked();
    const auto it = dictionary.find(key);
    if (it == dictionary.end()) return std::nullopt;
    return it->second;
}

DefaultsDictionary UserDefaults::dictionary() const
{
    const std::lock_guard guard(storeLock());
    return readLocked();
}

bool UserDefaults::set(const QString& key, const DefaultsValue& value)
{
    return update({{key, value}});
}

bool UserDefaults::remove(const QString& key)
{
    return update({}, {key});
}

bool UserDefaults::update(const DefaultsDictionary& values, const QStringList& removals)
{
    // Refuse what cannot be written before touching the file.
    if (!encodeDictionary(values)) return false;
    const std::lock_guard guard(storeLock());
    DefaultsDictionary dictionary = readLocked();
    const DefaultsDictionary before = dictionary;
    for (const auto& [key, value] : values)
        dictionary.insert_or_assign(key, value);
    for (const QString& key : removals)
        dictionary.erase(key);
    if (dictionary == before) return true;
    const QByteArray bytes = QJsonDocument(*encodeDictionary(dictionary)).toJson(QJsonDocument::Indented);
    if (writeAtomically(path_, bytes)) {
        // What was just written needs no reading back.
        if (auto file = RegularFile::open(path_)) {
            stamp_ = stampOf(file->fd());
            cache_ = std::move(dictionary);
        }
        return true;
    }
    Log::write(Log::Category::app, Log::Level::error, u"user defaults not saved: %1"_s,
               {Log::pub(QString::fromLocal8Bit(strerror(errno)))});
    return false;
}

}  // namespace vireko
