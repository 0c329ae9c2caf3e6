// Small image files whose headers declare canvases far beyond what may be decoded, one per format.
#pragma once

#include "tests/support/PngEncoder.h"

#include <QByteArray>

namespace vireko::test {

inline void littleEndian16(QByteArray& out, int value)
{
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// 65535 × 65535, padded with a comment to 635 bytes.
inline QByteArray gifBomb()
{
    QByteArray gif("GIF89a");
    littleEndian16(gif, 65535);
    littleEndian16(gif, 65535);
    gif += QByteArray("\x80\x00\x00", 3);              // a global table of two colours
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6);  // black, white
    gif += QByteArray("\x21\xfe", 2);                  // comment extension
    const qsizetype tail = 1 + 8 + 1 + 5 + 1;           // image descriptor, data and trailer
    while (gif.size() + 1 + tail < 635) {
        const int length = int(std::min<qsizetype>(255, 635 - gif.size() - tail - 2));
        gif += char(length);
        gif += QByteArray(length, 'x');
    }
    gif += char(0);
    gif += char(0x2c);
    littleEndian16(gif, 0);
    littleEndian16(gif, 0);
    littleEndian16(gif, 65535);
    littleEndian16(gif, 65535);
    gif += char(0);
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);  // LZW: clear, one pixel, end
    gif += char(0x3b);
    return gif;
}

// 60000 × 60000 with a few bytes of pixels.
inline QByteArray pngBomb()
{
    return png::encode(60000, 60000, QByteArray(64, '\0'));
}

// 65500 × 65500 baseline, one component, up to the start of its scan.
inline QByteArray jpegBomb()
{
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += QByteArray("\xff\xdb\x00\x43\x00", 5) + QByteArray(64, '\x01');  // quantisation table 0
    jpeg += QByteArray("\xff\xc0\x00\x0b\x08\xff\xdc\xff\xdc\x01\x01\x11\x00", 13);
    jpeg += QByteArray("\xff\xc4\x00\x14\x00", 5) + QByteArray("\x01", 1) + QByteArray(15, '\0') +
            QByteArray("\x00", 1);  // DC table: one code
    jpeg += QByteArray("\xff\xc4\x00\x14\x10", 5) + QByteArray("\x01", 1) + QByteArray(15, '\0') +
            QByteArray("\x00", 1);  // AC table: one code
    jpeg += QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
    jpeg += QByteArray(32, '\0');
    jpeg += QByteArray("\xff\xd9", 2);
    return jpeg;
}

// 16383 × 16383 lossless, the largest canvas the format allows.
inline QByteArray webpBomb()
{
    QByteArray chunk("\x2f", 1);
    const quint32 bits = quint32(16382) | (quint32(16382) << 14);
    for (int i = 0; i < 4; ++i)
        chunk += char((bits >> (8 * i)) & 0xff);
    chunk += QByteArray(15, '\0');  // an even length needs no padding
    QByteArray riff("WEBPVP8L");
    riff += char(chunk.size() & 0xff);
    riff += QByteArray(3, '\0');
    riff += chunk;
    QByteArray webp("RIFF");
    webp += char(riff.size() & 0xff);
    webp += QByteArray(3, '\0');
    return webp + riff;
}

// 100000 × 100000.
inline QByteArray svgBomb()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'><rect width='100000' "
           "height='100000' fill='red'/></svg>";
}

}  // namespace vireko::test
