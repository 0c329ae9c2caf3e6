// An agent session, a watched folder or the "unsorted" group, and one user prompt of a session.
#pragma once

#include "core/model/Date.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace vireko {

struct Session {
    QString id;
    std::optional<QString> slug;
    std::optional<QString> cwd;
    std::optional<QString> branch;
    Date startedAt;
    Date lastActive;
    std::optional<QString> agentName;
    std::optional<QString> customTitle;
    std::optional<QString> aiTitle;
    std::optional<QString> firstPrompt;
    std::optional<Date> firstPromptAt;

    Session() = default;
    Session(QString id, std::optional<QString> slug, std::optional<QString> cwd,
            std::optional<QString> branch, Date startedAt, Date lastActive);

    bool operator==(const Session&) const = default;

    static QString unsortedID() { return QStringLiteral("unsorted"); }
    static QString folderID(const QString& path) { return QStringLiteral("folder:") + path; }
    static bool isFolderID(const QString& id) { return id.startsWith(QLatin1String("folder:")); }
    bool isWatchedFolder() const { return isFolderID(id); }

    // The first of agent name, custom title, generated title and first prompt that has words.
    std::optional<QString> name() const;
    // The folder label: "Unsorted", the working folder's name, the slug's last piece, or "Session".
    QString folder() const;
    // The branch, unless it is absent, empty or "HEAD".
    std::optional<QString> branchLabel() const;

    // "09:05" on the day of `now`, else "Tue 09:05", in the given time zone.
    QString startText(Date now, const QTimeZone& zone) const;
    QString title(Date now, const QTimeZone& zone) const;

    struct RowDetail {
        std::optional<QString> context;
        QString time;
        bool operator==(const RowDetail&) const = default;
    };
    RowDetail rowDetail(Date now, const QTimeZone& zone) const;

    std::optional<QJsonObject> toJson() const;
    static std::optional<Session> fromJson(const QJsonValue& value);
};

struct Prompt {
    static constexpr qsizetype summaryLimit = 220;

    QString id;
    QString sessionID;
    Date at;
    QString text;

    bool operator==(const Prompt&) const = default;

    // The first non-empty line, trimmed, cut to 219 characters and "…" when longer than 220.
    static QString summarize(const QString& text);

    std::optional<QJsonObject> toJson() const;
    static std::optional<Prompt> fromJson(const QJsonValue& value);
};

}  // namespace vireko
