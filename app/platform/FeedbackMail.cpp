// Opening the web links and the feedback mail.
#include "app/platform/FeedbackMail.h"

#include "app/platform/DesktopNotices.h"
#include "app/platform/DesktopOpener.h"
#include "app/platform/DesktopWorkspace.h"

#include <QGuiApplication>
#include <QScreen>

namespace vireko::FeedbackMail {

QString displaySummary()
{
    return Feedback::displaySummary(static_cast<int>(QGuiApplication::screens().size()), 0);
}

std::optional<QUrl> url(const QString& subject, const QStringList& lines)
{
    const InfoDictionary info = InfoDictionary::main();
    const std::optional<QString> address = Feedback::address(info);
    if (!address) return std::nullopt;
    const QString body = Feedback::body(lines, Feedback::versionWithBuild(info), Feedback::systemName(),
                                        Feedback::hardware(), displaySummary());
    return Feedback::mailURL(*address, subject, body);
}

void send(const QString& subject, const QStringList& lines)
{
    const auto mail = url(subject, lines);
    if (!mail) return;
    // The mail address is our own, so it skips the workspace's scheme check; a failure is told all the same.
    const auto failed = [] {
        DesktopNotices::standard().tell(
            QStringLiteral("Vireko couldn't start a mail program: no application on this desktop writes mail."));
    };
    if (!DesktopOpener::open(*mail, [failed](bool opened) {
            if (!opened) failed();
        }))
        failed();
}

void open(InfoLink link)
{
    if (const auto address = linkURL(link, InfoDictionary::main())) DesktopWorkspace().open(*address);
}

}  // namespace vireko::FeedbackMail
