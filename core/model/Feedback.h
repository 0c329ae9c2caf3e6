// The facts about the running copy (version, build, system, hardware, displays), the two web links, and the
// feedback mail made of them. Everything is read afresh at each call.
#pragma once

#include "core/model/InfoDictionary.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vireko {

enum class InfoLink { website, changelog };

// The information-dictionary key of a link.
QString rawValue(InfoLink link);
std::optional<InfoLink> infoLinkFromRaw(const QString& raw);
// The link's address, only when it is set and its scheme is exactly "https".
std::optional<QUrl> linkURL(InfoLink link, const InfoDictionary& info);

namespace Feedback {

inline const QString defaultSubject = QStringLiteral("Vireko feedback");

// Where the system facts are read; tests point them at their own files.
struct SystemFiles {
    QStringList osRelease{QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")};
    QString productName = QStringLiteral("/sys/class/dmi/id/product_name");
};

std::optional<QString> address(const InfoDictionary& info);
QString appVersion(const InfoDictionary& info);
// appVersion, then the build text in brackets: "1.4 (27)"; "?" stands in for either when missing.
QString versionWithBuild(const InfoDictionary& info);
// The build number; 0 when missing or not a decimal number.
qint64 build(const InfoDictionary& info);

// PRETTY_NAME of the first os-release file that exists, "Linux" when none names one.
QString systemName(const SystemFiles& files = {});
// The DMI product name, then ", ", then the machine's architecture as the kernel reports it.
QString hardware(const SystemFiles& files = {});
QString architecture();
// "2 displays, 1 with a notch".
QString displaySummary(int displays, int withNotch);

// The body: two empty lines for the user's text, a dash line, then `lines` and the four facts.
QString body(const QStringList& lines, const QString& versionWithBuild, const QString& system,
             const QString& hardware, const QString& displays);
// The mailto address with the subject and body as query items; nothing without a usable address.
std::optional<QUrl> mailURL(const QString& address, const QString& subject, const QString& body);

}  // namespace Feedback

}  // namespace vireko
