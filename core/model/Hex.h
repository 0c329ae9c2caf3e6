// SHA-256 digests as lower-case hexadecimal text.
#pragma once

#include <QByteArray>
#include <QString>

namespace vireko::Hex {

// Always 64 characters.
QString sha256(const QByteArray& bytes);

}  // namespace vireko::Hex
