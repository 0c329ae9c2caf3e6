#include "core/update/UpdateFailure.h"

using namespace Qt::StringLiterals;

namespace vireko {

const QString UpdateFailure::unreachable =
    u"Vireko couldn't reach the update server. Check your connection and try again."_s;
const QString UpdateFailure::notAvailable = u"The download isn't available right now. Try again later."_s;
const QString UpdateFailure::notFinished =
    u"The download didn't finish. Check your connection and try again."_s;

QString UpdateFailure::message() const
{
    switch (kind) {
        case Kind::network:
            return payload;
        case Kind::notWritable:
            return u"Vireko's folder isn't writable. The verified download is in your file manager; drag it "
                   u"in to "
                   u"update."_s;
        case Kind::badFeed:
            return u"The update information couldn't be read. Try again later."_s;
        case Kind::verification:
            return u"The download didn't match its signature and wasn't installed."_s;
        case Kind::unpack:
            return u"The download couldn't be unpacked."_s;
        case Kind::notSigned:
            return u"The downloaded copy of Vireko isn't properly signed and wasn't installed."_s;
        case Kind::differentTeam:
            return u"The downloaded copy of Vireko is signed by someone else and wasn't installed."_s;
    }
    return {};
}

}  // namespace vireko
