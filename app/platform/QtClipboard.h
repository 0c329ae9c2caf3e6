// The shelf's clipboard on the application's QClipboard: text and images.
#pragma once

#include "core/shelf/ShelfPorts.h"

namespace vireko {

class QtClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    bool setImage(const QString& path) override;
};

}  // namespace vireko
