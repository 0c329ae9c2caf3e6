// The user-defaults store: a typed key-value file shared by every part of the program that keeps a setting.
#pragma once

#include "core/model/Date.h"

#include <sys/types.h>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace vireko {

// One stored value. Its type is kept exactly: a whole number is never read as a text, nor a flag as a number.
class DefaultsValue {
public:
    using List = std::vector<DefaultsValue>;
    using Dictionary = std::map<QString, DefaultsValue>;
    enum class Type { boolean, whole, number, text, list, dictionary, date };

    DefaultsValue(bool value) : value_(value) {}
    DefaultsValue(qint64 value) : value_(value) {}
    DefaultsValue(int value) : value_(qint64(value)) {}
    DefaultsValue(double value) : value_(value) {}
    DefaultsValue(const QString& value) : value_(value) {}
    DefaultsValue(const QStringList& texts);
    DefaultsValue(List value) : value_(std::move(value)) {}
    DefaultsValue(Dictionary value) : value_(std::move(value)) {}
    DefaultsValue(Date value) : value_(value) {}
    // A C string would silently become a flag.
    DefaultsValue(const char*) = delete;

    Type type() const { return static_cast<Type>(value_.index()); }

    std::optional<bool> boolean() const;
    std::optional<qint64> whole() const;
    // A number; a whole number is read as its exact double too.
    std::optional<double> number() const;
    std::optional<QString> text() const;
    const List* list() const { return std::get_if<List>(&value_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }
    std::optional<Date> date() const;
    // A list whose every element is a text; nothing when any element is not.
    std::optional<QStringList> textList() const;
    // A dictionary whose every value is a text, in key order; nothing when any value is not.
    std::optional<std::map<QString, QString>> textDictionary() const;

    bool operator==(const DefaultsValue&) const = default;

private:
    template <typename T>
    std::optional<T> held() const;

    std::variant<bool, qint64, double, QString, List, Dictionary, Date> value_;
};

using DefaultsDictionary = DefaultsValue::Dictionary;

// The store on one file. Every call looks at the file afresh (read again only when it changed since the
// last read) and every change rewrites it atomically under a lock shared by all stores of the process, so
// stores on one file in several threads never lose a key. A file that cannot be read is moved aside and the
// store starts empty.
class UserDefaults {
public:
    // Called with the place a damaged file was moved to, once for each time it happens.
    using ResetHandler = std::function<void(const QString& backup)>;

    explicit UserDefaults(QString path) : path_(std::move(path)) {}

    // $XDG_CONFIG_HOME/vireko/defaults.json, with ~/.config when the variable is unset or not absolute.
    static QString standardPath();
    // The process-wide store on the standard path.
    static UserDefaults& standard();

    const QString& path() const { return path_; }

    std::optional<DefaultsValue> value(const QString& key) const;
    // Every key with its value.
    DefaultsDictionary dictionary() const;

    // Each returns whether the file now holds the change. A number or date that is not finite cannot be
    // stored (the file is JSON) and leaves the store unchanged.
    bool set(const QString& key, const DefaultsValue& value);
    bool remove(const QString& key);
    // Sets every entry and removes every key of `removals` in one write.
    bool update(const DefaultsDictionary& values, const QStringList& removals = {});

    // Whoever tells the user that the settings were reset; resets from before it was set reach it at once.
    // It runs on the thread that found the damage, with the store locked: it must not use the store.
    void setOnReset(ResetHandler handler);

private:
    // What tells one state of the file from another without reading it.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = -1;
        qint64 modified = 0;  // nanoseconds
        qint64 changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(int fd);
    const DefaultsDictionary& readLocked() const;
    void reset(const QString& backup) const;

    QString path_;
    // The file's contents as last read or written, and the file they came from.
    mutable DefaultsDictionary cache_;
    mutable std::optional<Stamp> stamp_;
    mutable ResetHandler onReset_;
    mutable QStringList pendingResets_;
};


}  // namespace vireko
