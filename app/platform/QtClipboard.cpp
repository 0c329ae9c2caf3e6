/*
 * Puts text or a decoded image file on the application's clipboard; a file that cannot be decoded
 * leaves it untouched.
 */
#include "app/platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

namespace vireko {

void QtClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool QtClipboard::setImage(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, which the reader otherwise ignores.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

}  // namespace vireko
