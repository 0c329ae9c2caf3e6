#include "core/model/Session.h"

#include "core/model/Json.h"
#include "core/model/Text.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

const QString middleDot = u" \u00B7 "_s;

// Lines joined by single spaces and trimmed; line breaks inside become spaces, other runs stay.
QString oneLine(const QString& text)
{
    return text::trimmed(text::nonEmptyLines(text).join(u' '));
}

}  // namespace

Session::Session(QString id_, std::optional<QString> slug_, std::optional<QString> cwd_,
                 std::optional<QString> branch_, Date startedAt_, Date lastActive_)
    : id(std::move(id_)),
      slug(std::move(slug_)),
      cwd(std::move(cwd_)),
      branch(std::move(branch_)),
      startedAt(startedAt_),
      lastActive(lastActive_)
{
}

std::optional<QString> Session::name() const
{
    for (const auto* candidate : {&agentName, &customTitle, &aiTitle, &firstPrompt}) {
        if (!*candidate) continue;
        QString line = oneLine(**candidate);
        if (!line.isEmpty()) return line;
    }
    return std::nullopt;
}

QString Session::folder() const
{
    if (id == unsortedID()) return u"Unsorted"_s;
    if (cwd && !cwd->isEmpty()) {
        QString path = *cwd;
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        if (path == u"/"_s) return path;
        const qsizetype slash = path.lastIndexOf(u'/');
        return slash < 0 ? path : path.mid(slash + 1);
    }
    if (slug) {
        const QStringList pieces = slug->split(u'-', Qt::SkipEmptyParts);
        return pieces.isEmpty() ? u"Session"_s : pieces.last();
    }
    return u"Session"_s;
}

std::optional<QString> Session::branchLabel() const
{
    if (!branch || branch->isEmpty() || *branch == u"HEAD"_s) return std::nullopt;
    return branch;
}

QString Session::startText(Date now, const QTimeZone& zone) const
{
    const QDateTime start = startedAt.toDateTime().toTimeZone(zone);
    const QDateTime today = now.toDateTime().toTimeZone(zone);
    const QLocale posix(QLocale::C);
    const QString time = posix.toString(start.time(), u"HH:mm"_s);
    if (start.date() == today.date()) return time;
    return posix.toString(start.date(), u"ddd"_s) + u' ' + time;
}

QString Session::title(Date now, const QTimeZone& zone) const
{
    QString result = folder();
    if (auto label = branchLabel()) result += middleDot + *label;
    return result + middleDot + startText(now, zone);
}

Session::RowDetail Session::rowDetail(Date now, const QTimeZone& zone) const
{
    RowDetail detail;
    detail.time = startText(now, zone);
    if (isWatchedFolder()) return detail;
    const auto label = branchLabel();
    if (name()) {
        QString context = folder();
        if (label) context += middleDot + *label;
        detail.context = context;
    } else {
        detail.context = label;
    }
    if (detail.context && detail.context->isEmpty()) detail.context.reset();
    return detail;
}

std::optional<QJsonObject> Session::toJson() const
{
    json::Writer w;
    w.text("id"_L1, id);
    w.optionalText("slug"_L1, slug);
    w.optionalText("cwd"_L1, cwd);
    w.optionalText("branch"_L1, branch);
    w.date("startedAt"_L1, startedAt);
    w.date("lastActive"_L1, lastActive);
    w.optionalText("agentName"_L1, agentName);
    w.optionalText("customTitle"_L1, customTitle);
    w.optionalText("aiTitle"_L1, aiTitle);
    w.optionalText("firstPrompt"_L1, firstPrompt);
    w.optionalDate("firstPromptAt"_L1, firstPromptAt);
    if (!w.ok()) return std::nullopt;
    return w.object();
}

std::optional<Session> Session::fromJson(const QJsonValue& value)
{
    auto r = json::Reader::of(value);
    Session s;
    s.id = r.text("id"_L1);
    s.slug = r.optionalText("slug"_L1);
    s.cwd = r.optionalText("cwd"_L1);
    s.branch = r.optionalText("branch"_L1);
    s.startedAt = r.date("startedAt"_L1);
    s.lastActive = r.date("lastActive"_L1);
    s.agentName = r.optionalText("agentName"_L1);
    s.customTitle = r.optionalText("customTitle"_L1);
    s.aiTitle = r.optionalText("aiTitle"_L1);
    s.firstPrompt = r.optionalText("firstPrompt"_L1);
    s.firstPromptAt = r.optionalDate("firstPromptAt"_L1);
    if (!r.ok()) return std::nullopt;
    return s;
}

QString Prompt::summarize(const QString& text)
{
    for (const QString& raw : text::nonEmptyLines(text)) {
        const QString line = text::trimmed(raw);
        if (line.isEmpty()) continue;
        if (text::characterCount(line) <= summaryLimit) return line;
        return text::leftCharacters(line, summaryLimit - 1) + u'\u2026';
    }
    return {};
}

std::optional<QJsonObject> Prompt::toJson() const
{
    json::Writer w;
    w.text("id"_L1, id);
    w.text("sessionID"_L1, sessionID);
    w.date("at"_L1, at);
    w.text("text"_L1, text);
    if (!w.ok()) return std::nullopt;
    return w.object();
}

std::optional<Prompt> Prompt::fromJson(const QJsonValue& value)
{
    auto r = json::Reader::of(value);
    Prompt p;
    p.id = r.text("id"_L1);
    p.sessionID = r.text("sessionID"_L1);
    p.at = r.date("at"_L1);
    p.text = r.text("text"_L1);
    if (!r.ok()) return std::nullopt;
    return p;
}

}  // namespace vireko
