// A small PNG encoder for tests and benchmarks: real 8-bit RGB or RGBA images whose bytes they control.
#pragma once

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>

namespace vireko {

namespace png {

inline std::uint32_t crc32(const char* data, std::size_t length, std::uint32_t crc = 0)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ std::uint8_t(data[i])) & 0xff] ^ (crc >> 8);
    return ~crc;
}

inline void bigEndian(QByteArray& out, std::uint32_t value)
{
    out += char(value >> 24);
    out += char(value >> 16);
    out += char(value >> 8);
    out += char(value);
}

inline void chunk(QByteArray& out, const char type[4], const QByteArray& data)
{
    bigEndian(out, std::uint32_t(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out += data;
    bigEndian(out, crc32(out.constData() + start, std::size_t(out.size() - start)));
}

// An 8-bit RGB PNG of `rows` (RGBA with `channels` 4): each row its filter byte followed by channels ×
// width filtered bytes.
inline QByteArray encode(int width, int height, const QByteArray& rows, int channels = 3)
{
    QByteArray header;
    bigEndian(header, std::uint32_t(width));
    bigEndian(header, std::uint32_t(height));
    header += char(8);  // bit depth
    header += char(channels == 4 ? 6 : 2);  // truecolour, with alpha or without
    header.append(3, '\0');
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    // qCompress puts the length in front of the zlib stream; IDAT holds the stream alone.
    chunk(out, "IDAT", qCompress(rows, 1).mid(4));
    chunk(out, "IEND", {});
    return out;
}

}  // namespace png

}  // namespace vireko
