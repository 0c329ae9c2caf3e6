// The updater's failures, each with the fixed message the user is shown.
#pragma once

#include <QString>

namespace vireko {

struct UpdateFailure {
    enum class Kind { network, notWritable, badFeed, verification, unpack, notSigned, differentTeam };

    Kind kind = Kind::badFeed;
    // `network`: the message itself; `notWritable`: the path of the verified, unpacked copy.
    QString payload;

    bool operator==(const UpdateFailure&) const = default;

    QString message() const;

    static UpdateFailure network(const QString& message) { return {Kind::network, message}; }
    static UpdateFailure notWritable(const QString& app) { return {Kind::notWritable, app}; }
    static UpdateFailure of(Kind kind) { return {kind, {}}; }

    static const QString unreachable;   // a transport error while checking
    static const QString notAvailable;  // the archive's server answered with anything but 200
    static const QString notFinished;   // a transport error while downloading
};

}  // namespace vireko
