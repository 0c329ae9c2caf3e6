#include "core/model/Hex.h"

#include "core/model/Sha256.h"

namespace vireko::Hex {

QString sha256(const QByteArray& bytes)
{
    return Sha256::hex(bytes);
}

}  // namespace vireko::Hex
