// The anonymous machine identifier: a salted SHA-256 of the system's machine id, or of a random UUID kept in
// the user defaults where the system has none.
#pragma once

#include "core/model/UserDefaults.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vireko {

namespace MachineHash {

// Fixed for good: a change would give every machine a new identifier.
inline constexpr char salt[] = "vireko.telemetry.machine.v01:";
static_assert(sizeof(salt) - 1 == 29);

// 64 lower-case hexadecimal characters; nothing when the id is empty after trimming.
std::optional<QString> hash(const QString& platformID);

}  // namespace MachineHash

namespace MachineID {

inline const QString fallbackKey = QStringLiteral("fallbackMachineID");

struct Sources {
    // Tried in order; an empty file or systemd's "uninitialized" counts as none.
    QStringList idFiles{QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
    UserDefaults* defaults = nullptr;  // the standard store when null
    std::function<QString()> newUUID;  // a random UUID in canonical upper-case text when empty
};

// Computes the identifier afresh; writes the fallback only when no id file is usable.
QString compute(const Sources& sources);
// The identifier of this machine, computed once per process on first use; safe from any thread.
const QString& id();

}  // namespace MachineID

}  // namespace vireko
