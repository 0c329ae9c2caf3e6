// Which renderer of the preview window shows a file, by its address, name and first bytes.
#pragma once

#include <QString>
#include <QUrl>

namespace vireko {

enum class PreviewKind {
    image,     // through the image readers; GIF and WebP may be animated
    svg,       // drawn without any external reference
    pdf,       // every page
    markdown,  // rendered
    text,      // plain text, shown as it is
    code,      // source, JSON, CSV: monospaced
    video,
    audio,
    html,
    remote,  // an address that is not a local file: never loaded in the window
    other,   // no renderer: the file's icon, name and size
};

// From the address and, for a local file, its name and content (sniffed through the MIME database).
PreviewKind previewKind(const QUrl& url);
// Only https addresses are handed to the browser.
bool opensInBrowser(const QUrl& url);

}  // namespace vireko
