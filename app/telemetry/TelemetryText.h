// The two consent texts of usage sharing: the welcome window's caption and the About pane's detail.
#pragma once

#include <QString>
#include <QUrl>

namespace vireko::TelemetryText {

// Rich text: the sentence and a "Details" link to the privacy page (no link without one).
QString caption(const QUrl& privacyPage);
// Plain text ending "Details at <address without its scheme>." (that sentence left out without a page).
QString detail(const QUrl& privacyPage);

}  // namespace vireko::TelemetryText
