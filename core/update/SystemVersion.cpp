#include "core/update/SystemVersion.h"

#include "core/update/UpdateFeed.h"

#include <gnu/libc-version.h>

namespace vireko::SystemVersion {

OperatingSystemVersion current()
{
    return fromText(QString::fromLatin1(gnu_get_libc_version()));
}

OperatingSystemVersion fromText(const QString& text)
{
    return UpdateFeed::versionParts(text).value_or(OperatingSystemVersion{});
}

QString majorMinor(const OperatingSystemVersion& version)
{
    return QString::number(version.majorVersion) + u'.' + QString::number(version.minorVersion);
}

}  // namespace vireko::SystemVersion
