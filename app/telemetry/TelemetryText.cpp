/*
 * Builds the two consent texts, adding the privacy page only when its address is valid and https.
 */
#include "app/telemetry/TelemetryText.h"

using namespace Qt::StringLiterals;

namespace vireko::TelemetryText {

QString caption(const QUrl& privacyPage)
{
    // The caption is rich text, so both the sentence and the address are escaped before they join
    // the markup.
    QString text = u"Counts a few milestones, never prompts, files or images."_s.toHtmlEscaped();
    if (privacyPage.isValid() && privacyPage.scheme() == u"https")
        text +=
            u" <a href=\""_s + privacyPage.toString(QUrl::FullyEncoded).toHtmlEscaped() + u"\">Details</a>"_s;
    return text;
}

QString detail(const QUrl& privacyPage)
{
    QString text =
        u"Counts a few milestones, like your first artifact or preview, and how many items arrive each "
        u"day. Never prompts, file names or images."_s;
    // Removing the scheme leaves "//host/page"; mid(2) drops the two slashes, giving "host/page".
    if (privacyPage.isValid() && privacyPage.scheme() == u"https")
        text += u" Details at "_s + privacyPage.toString(QUrl::RemoveScheme).mid(2) + u'.';
    return text;
}

}  // namespace vireko::TelemetryText
