/*
 * Loads the application icon once and renders it at the size and pixel ratio asked for.
 */
#include "app/update/AppIcon.h"

#include <QGuiApplication>

namespace vireko::AppIcon {

const QIcon& image()
{
    static const QIcon icon = [] {
        QIcon bundled(QStringLiteral(":/vireko/icons/vireko.svg"));
        // An icon can list no sizes and still draw, so a trial pixmap decides before falling back.
        return bundled.availableSizes().isEmpty() && bundled.pixmap(16).isNull()
                   ? QGuiApplication::windowIcon()
                   : bundled;
    }();
    return icon;
}

QPixmap pixmap(int size, qreal devicePixelRatio)
{
    QPixmap pixmap = image().pixmap(QSize(size, size), devicePixelRatio);
    return pixmap;
}

}  // namespace vireko::AppIcon
