// Opening the web links and the feedback mail in the user's browser and mail program.
#pragma once

#include "core/model/Feedback.h"

#include <QStringList>
#include <QUrl>
#include <optional>

namespace vireko::FeedbackMail {

// The feedback mail's address for the running copy, its screens and this machine; nothing without a
// feedback address in the information dictionary.
std::optional<QUrl> url(const QString& subject, const QStringList& lines);
// Opens it; does nothing without an address. Whether the mail program opened is not known.
void send(const QString& subject, const QStringList& lines);
// Opens a link in the browser when the build has it.
void open(InfoLink link);
// Screens as the feedback lists them; no display here has a notch.
QString displaySummary();

}  // namespace vireko::FeedbackMail
