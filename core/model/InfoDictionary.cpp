// Reading the build's information dictionary.
#include "core/model/InfoDictionary.h"

#include "core/model/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <mutex>

namespace vireko {

namespace {

std::mutex& mainMutex()
{
    static std::mutex mutex;
    return mutex;
}

InfoDictionary& mainDictionary()
{
    static InfoDictionary dictionary;
    return dictionary;
}

}  // namespace

InfoDictionary InfoDictionary::read(const QString& path)
{
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(Log::Category::app, Log::Level::error, QStringLiteral("Cannot read %1: %2"),
                   {Log::priv(path), Log::pub(file.errorString())});
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        Log::write(Log::Category::app, Log::Level::error, QStringLiteral("%1 is not a JSON object: %2"),
                   {Log::priv(path), Log::pub(error.error != QJsonParseError::NoError ? error.errorString()
                                                                                      : QStringLiteral("not an object"))});
        return {};
    }
    return InfoDictionary(document.object());
}

QString InfoDictionary::pathFor(const QString& executableDir)
{
    return QDir::cleanPath(executableDir + QStringLiteral("/../") + fileName);
}

InfoDictionary InfoDictionary::main()
{
    std::lock_guard lock(mainMutex());
    return mainDictionary();
}

void InfoDictionary::setMain(InfoDictionary dictionary)
{
    std::lock_guard lock(mainMutex());
    mainDictionary() = std::move(dictionary);
}

std::optional<QJsonValue> InfoDictionary::value(const QString& key) const
{
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) return std::nullopt;
    return *found;
}

std::optional<QString> InfoDictionary::string(const QString& key) const
{
    const auto found = values_.constFind(key);
    if (found == values_.constEnd() || !found->isString()) return std::nullopt;
    return found->toString();
}

}  // namespace vireko
