// Drag-out of shelf items.
#include "app/items/QtDragOut.h"

#include "core/items/LinkFile.h"
#include "core/items/Thumbnailer.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vireko {

QtDragOut::QtDragOut(Thumbnailer* thumbnailer) : thumbnailer_(thumbnailer)
{
}

QtDragOut::Picture QtDragOut::picture(const std::optional<DragLift::Pending>& pending, const QString& itemID,
                                      const QImage& fallback)
{
    if (pending && pending->itemID == itemID && pending->render) {
        QImage lifted = pending->render();
        if (!lifted.isNull()) {
            const QPointF hot(pending->grab.x() + pending->relative.width() + DragLift::margin,
                              pending->grab.y() + pending->relative.height() + DragLift::margin);
            return {lifted, hot.toPoint()};
        }
    }
    const QSizeF size = fallback.isNull() ? QSizeF() : fallback.deviceIndependentSize();
    QSizeF shown(64, 64);
    if (size.width() > 0 && size.height() > 0)
        shown = size * std::min(1.0, 120.0 / std::max(size.width(), size.height()));
    QImage image;
    if (!fallback.isNull()) {
        const double ratio = fallback.devicePixelRatio();
        image = fallback.scaled((shown * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    return {image, QPoint(int(shown.width() / 2), int(shown.height() / 2))};
}

bool QtDragOut::begin(const ShelfItem& item, const QString& itemsDir, Size viewSize)
{
    // The pending lift is used by this call or by none.
    const auto pending = DragLift::shared().takePending();
    if (active_) return false;
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return false;
    // The card's own window starts the drag: by the time a fast drag leaves the strip the pointer may be
    // over no window of ours at all.
    QWidget* source = pending && pending->source ? pending->source.data() : QApplication::widgetAt(QCursor::pos());
    if (!source) return false;
    const auto path = dragOutPath(item, itemsDir);
    if (!path) return false;

    QImage fallback;
    Thumbnailer& loader = thumbnailer_ ? *thumbnailer_ : Thumbnailer::shared();
    if (const Thumbnail cached = loader.cached(item.id, Thumbnailer::pixels(viewSize))) {
        const QImage view(reinterpret_cast<const uchar*>(cached->rgba.constData()), int(cached->width),
                          int(cached->height), int(4 * cached->width), QImage::Format_RGBA8888);
        fallback = view.copy();
        fallback.setDevicePixelRatio(2);
    } else {
        fallback = QFileIconProvider().icon(QFileInfo(*path)).pixmap(64, 64).toImage();
    }
    const Picture shown = picture(pending, item.id, fallback);

    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(*path)});
    drag->setMimeData(data);
    if (!shown.image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(shown.image));
        drag->setHotSpot(shown.hotSpot);
    }
    active_ = true;
    DragLift::shared().setLiftedID(item.id);
    // The drag runs its own event loop; it starts once the caller has returned, with the button still held.
    // The drag object is not ours to delete: on X11 the drop target asks for the file list after the drop,
    // once exec() has returned, and Qt answers from this object and deletes it when the target is done.
    QPointer<QDrag> guarded(drag);
    QTimer::singleShot(0, source, [this, guarded] {
        if (guarded) guarded->exec(Qt::CopyAction, Qt::CopyAction);
        active_ = false;
        DragLift::shared().setLiftedID(std::nullopt);
        if (onEnd) onEnd();
    });
    return true;
}

}  // namespace vireko
