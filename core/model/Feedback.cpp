// Version facts, links and the feedback mail.
#include "core/model/Feedback.h"

#include "core/model/Env.h"

#include <sys/utsname.h>
#include <QFile>
#include <QUrlQuery>

namespace vireko {

QString rawValue(InfoLink link)
{
    return link == InfoLink::website ? InfoDictionary::websiteKey : InfoDictionary::changelogKey;
}

std::optional<InfoLink> infoLinkFromRaw(const QString& raw)
{
    if (raw == InfoDictionary::websiteKey) return InfoLink::website;
    if (raw == InfoDictionary::changelogKey) return InfoLink::changelog;
    return std::nullopt;
}

std::optional<QUrl> linkURL(InfoLink link, const InfoDictionary& info)
{
    const std::optional<QString> text = info.string(rawValue(link));
    if (!text || text->isEmpty()) return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    // The parser lower-cases the scheme; the address must name it exactly.
    const qsizetype colon = text->indexOf(QLatin1Char(':'));
    if (colon <= 0 || text->left(colon) != QLatin1String("https")) return std::nullopt;
    return url;
}

namespace Feedback {

namespace {

QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.read(65536));
}

// One value of an os-release file: the text after "=", unquoted, with shell-style backslash escapes.
QString unquote(const QString& raw)
{
    QString value = raw.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front()) {
        const bool escapes = value.front() == QLatin1Char('"');
        value = value.mid(1, value.size() - 2);
        if (!escapes) return value;
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) ++i;
            out.append(value.at(i));
        }
        return out;
    }
    return value;
}

}  // namespace

std::optional<QString> address(const InfoDictionary& info)
{
    const std::optional<QString> value = info.string(InfoDictionary::feedbackKey);
    if (!value || value->isEmpty()) return std::nullopt;
    return value;
}

QString appVersion(const InfoDictionary& info)
{
    return info.string(InfoDictionary::shortVersionKey).value_or(QStringLiteral("?"));
}

QString versionWithBuild(const InfoDictionary& info)
{
    return appVersion(info) + QStringLiteral(" (") + info.string(InfoDictionary::buildKey).value_or(QStringLiteral("?")) +
           QStringLiteral(")");
}

qint64 build(const InfoDictionary& info)
{
    const std::optional<QString> text = info.string(InfoDictionary::buildKey);
    if (!text) return 0;
    return Env::parseInteger(*text).value_or(0);
}

QString systemName(const SystemFiles& files)
{
    for (const QString& path : files.osRelease) {
        if (!QFile::exists(path)) continue;
        const QStringList lines = readSmallFile(path).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (!line.startsWith(QLatin1String("PRETTY_NAME="))) continue;
            const QString name = unquote(line.mid(12));
            if (!name.isEmpty()) return name;
        }
        break;  // the first file that exists is the one that counts
    }
    return QStringLiteral("Linux");
}

QString architecture()
{
    utsname names{};
    if (uname(&names) != 0) return {};
    return QString::fromUtf8(names.machine);
}

QString hardware(const SystemFiles& files)
{
    return readSmallFile(files.productName).trimmed() + QStringLiteral(", ") + architecture();
}

QString displaySummary(int displays, int withNotch)
{
    return QString::number(displays) + QStringLiteral(" display") + (displays == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(", ") + QString::number(withNotch) + QStringLiteral(" with a notch");
}

QString body(const QStringList& lines, const QString& versionWithBuild, const QString& system,
             const QString& hardware, const QString& displays)
{
    QStringList all = lines;
    all << QStringLiteral("Vireko ") + versionWithBuild << system << hardware << displays;
    return QStringLiteral("\n\n\u2014\n") + all.join(QLatin1Char('\n'));
}

std::optional<QUrl> mailURL(const QString& address, const QString& subject, const QString& body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    QUrlQuery query;
    // Fully encoded, so that "&", "=", "+" and "#" in the texts stay part of them.
    const auto encode = [](const QString& text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    query.setQueryItems({{QStringLiteral("subject"), encode(subject)}, {QStringLiteral("body"), encode(body)}});
    url.setQuery(query);
    if (!url.isValid() || address.isEmpty()) return std::nullopt;
    return url;
}

}  // namespace Feedback

}  // namespace vireko
