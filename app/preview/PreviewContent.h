// One renderer of the preview window: the widget that shows a file of its kind, and the choice among them.
#pragma once

#include "core/preview/PreviewKind.h"

#include <QSize>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace vireko {

class PreviewContent : public QWidget {
    Q_OBJECT
public:
    // Hands an address to the desktop (the fallback's "Open", a remote item's "Open in Browser").
    using Opener = std::function<void(const QUrl&)>;

    explicit PreviewContent(QWidget* parent = nullptr) : QWidget(parent) {}
    // The size the content would like, before the window is fitted to its screen.
    virtual QSize preferredSize() const = 0;
    virtual PreviewKind kind() const = 0;

    // The renderer of the file's kind, or the fallback (icon, name, size, "Open") when the file cannot be
    // shown by it. Never null. `name` is the item's own name: the file may sit in the store under another.
    static PreviewContent* make(const QUrl& url, const QString& name, Opener opener, QWidget* parent);

Q_SIGNALS:
    // The file turned out not to be renderable after all (a renderer that reads it in the background).
    void failed();
    // The content learnt its size (a video's frame size): preferredSize() changed.
    void preferredSizeChanged();
};

}  // namespace vireko
