// The running system's version as the updater and telemetry see it: on Linux, the C library's version.
#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>

namespace vireko {

// Three whole numbers compared in order: major, then minor, then patch.
struct OperatingSystemVersion {
    qint64 majorVersion = 0;
    qint64 minorVersion = 0;
    qint64 patchVersion = 0;

    auto operator<=>(const OperatingSystemVersion&) const = default;
};

namespace SystemVersion {

// The version of the running C library (gnu_get_libc_version()); all zeros when it cannot be read, so that
// every update with a real minimum counts as needing a newer system.
OperatingSystemVersion current();
// A version text read as major, minor and patch; all zeros when it is not a dotted version.
OperatingSystemVersion fromText(const QString& text);
// "major.minor", the form the update minimum and telemetry use.
QString majorMinor(const OperatingSystemVersion& version);

}  // namespace SystemVersion

}  // namespace vireko
