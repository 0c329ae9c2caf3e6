// The anonymous machine identifier.
#include "core/model/MachineID.h"

#include "core/model/Hex.h"

#include <QFile>
#include <QUuid>

namespace vireko {

std::optional<QString> MachineHash::hash(const QString& platformID)
{
    const QString normalised = platformID.trimmed().toUpper();
    if (normalised.isEmpty()) return std::nullopt;
    return Hex::sha256((QString::fromLatin1(salt) + normalised).toUtf8());
}

namespace {

std::optional<QString> readID(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.read(4096)).trimmed();
    if (text.isEmpty() || text == QLatin1String("uninitialized")) return std::nullopt;
    return text;
}

QString randomUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

QString MachineID::compute(const Sources& sources)
{
    for (const QString& path : sources.idFiles) {
        if (const auto text = readID(path)) {
            if (auto digest = MachineHash::hash(*text)) return *digest;
        }
    }
    UserDefaults& defaults = sources.defaults ? *sources.defaults : UserDefaults::standard();
    std::optional<QString> stored;
    if (const auto value = defaults.value(fallbackKey)) stored = value->text();
    // A blank stored value (never written by us) would give no identifier: replace it.
    QString uuid = stored && !stored->trimmed().isEmpty() ? *stored
                                                          : (sources.newUUID ? sources.newUUID() : randomUUID());
    defaults.set(fallbackKey, uuid);
    return MachineHash::hash(uuid).value_or(QString());
}

const QString& MachineID::id()
{
    static const QString value = compute({});
    return value;
}

}  // namespace vireko
