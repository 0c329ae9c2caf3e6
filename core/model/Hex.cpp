#include "core/model/Hex.h"

#include <QCryptographicHash>

namespace vireko::Hex {

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace vireko::Hex
