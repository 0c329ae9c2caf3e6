// Opening the web links and the feedback mail.
#include "app/shell/FeedbackMail.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

namespace vireko::FeedbackMail {

// Gathers the version, system, hardware and screen count into a mail URL and passes it, or one of
// the program's web links, to the desktop to open.
QString displaySummary()
{
    return Feedback::displaySummary(static_cast<int>(QGuiApplication::screens().size()), 0);
}

std::optional<QUrl> url(const QString& subject, const QStringList& lines)
{
    const InfoDictionary info = InfoDictionary::main();
    const std::optional<QString> address = Feedback::address(info);
    // Without an address in the info dictionary there is no URL, and send() then opens nothing and
    // reports nothing.
    if (!address) return std::nullopt;
    const QString body = Feedback::body(lines, Feedback::versionWithBuild(info), Feedback::systemName(),
                                        Feedback::hardware(), displaySummary());
    return Feedback::mailURL(*address, subject, body);
}

void send(const QString& subject, const QStringList& lines)
{
    if (const auto mail = url(subject, lines)) QDesktopServices::openUrl(*mail);
}

void open(InfoLink link)
{
    if (const auto address = linkURL(link, InfoDictionary::main())) QDesktopServices::openUrl(*address);
}

}  // namespace vireko::FeedbackMail
