// What an HTML page shown in the preview may load: the page itself and files in its own folder, nothing else
// (no other local files, no network). Agent pages are untrusted.
#pragma once

#include <QUrl>

namespace vireko {

// True when `request` is the local file `page` or a file at or below the page's folder.
bool htmlMayLoad(const QUrl& page, const QUrl& request);

}  // namespace vireko
