// Pictures and a decoder for the compare viewer's tests: images made in memory, handed out at once by URL.
#pragma once

#include "app/compare/CompareCanvas.h"
#include "core/compare/CompareDecoder.h"

#include <QHash>
#include <QImage>
#include <QUrl>

namespace vireko::test {

// Answers each decode at once with the picture registered for its file, or nothing.
class PictureDecoder final : public CompareDecoder {
public:
    void add(const QUrl& file, const QImage& image)
    {
        pictures.insert(file, image);
    }
    void decode(const QUrl& file, double, Done done) override
    {
        ++decodes;
        const auto it = pictures.constFind(file);
        if (it == pictures.cend()) {
            done({});
            return;
        }
        done({CompareCanvas::fromQImage(*it), Size{double(it->width()), double(it->height())}});
    }
    QHash<QUrl, QImage> pictures;
    int decodes = 0;
};

inline QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace vireko::test
