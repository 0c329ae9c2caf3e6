// A decoded picture the compare viewer draws: 8-bit RGBA pixels, not premultiplied, rows packed.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vireko {

struct CompareImage {
    qint64 width = 0;
    qint64 height = 0;
    // 4 × width bytes per row; shared, so copies are cheap.
    QByteArray rgba;

    bool isValid() const { return width > 0 && height > 0 && rgba.size() == width * height * 4; }
    bool operator==(const CompareImage&) const = default;
};

}  // namespace vireko
