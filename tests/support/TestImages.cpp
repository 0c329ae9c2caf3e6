#include "tests/support/TestImages.h"

#include <QtEndian>
#include <array>
#include <cstdint>

namespace vireko::test {

namespace {

std::uint32_t crc32(const QByteArray& bytes)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray be32(std::uint32_t v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32(body));
}

}  // namespace

QByteArray makePng(int width, int height, unsigned seed)
{
    QByteArray raw;
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        raw.append('\0');  // no filter
        for (int x = 0; x < width * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            raw.append(static_cast<char>(state >> 24));
        }
    }
    // zlib stream of stored (uncompressed) blocks.
    QByteArray z("\x78\x01", 2);
    for (qsizetype at = 0; at < raw.size();) {
        const qsizetype n = std::min<qsizetype>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.append(static_cast<char>(last ? 1 : 0));
        z.append(static_cast<char>(n & 0xFF));
        z.append(static_cast<char>(n >> 8));
        z.append(static_cast<char>(~n & 0xFF));
        z.append(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw.mid(at, n));
        at += n;
    }
    std::uint32_t a = 1, b = 0;
    for (char byte : raw) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    z.append(be32((b << 16) | a));

    QByteArray header = be32(static_cast<std::uint32_t>(width)) + be32(static_cast<std::uint32_t>(height));
    header.append("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", z) + chunk("IEND", {});
}

}  // namespace vireko::test
