// What the preview shows of a file it cannot render: its icon, the item's own name, its size and a button
// that opens it in its own application; for a remote address, only the button that opens it in the browser
// (https only).
#pragma once

#include "app/preview/PreviewContent.h"

namespace vireko {

class FallbackPreview final : public PreviewContent {
    Q_OBJECT
public:
    // `name` is the item's name, shown in place of the file's: a stored copy is named by its hash.
    FallbackPreview(const QUrl& url, const QString& name, PreviewKind kind, Opener opener,
                    QWidget* parent = nullptr);
    QSize preferredSize() const override { return {440, 300}; }
    PreviewKind kind() const override { return kind_; }

private:
    PreviewKind kind_;
};

}  // namespace vireko
