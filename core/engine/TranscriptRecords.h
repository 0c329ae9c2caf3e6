// The values read from the agent's transcripts: tool calls, images and artifacts of tool results, session
// titles, everything one line gives, and what one step of a transcript read delivers.
#pragma once

#include "core/engine/Candidate.h"
#include "core/model/Date.h"
#include "core/model/Session.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <array>
#include <optional>
#include <string_view>

namespace vireko {

// One tool call of the agent.
struct ToolUse {
    QString id;
    QString name;  // the tool, for example "Read"
    std::optional<QString> filePath;

    bool operator==(const ToolUse&) const = default;
};

// An image that came back inside a tool result, still as base64 text.
struct TranscriptImage {
    QByteArray base64;  // never empty
    QString mediaType;
    std::optional<QString> toolUseID;
    std::optional<QString> sessionID;
    std::optional<QString> cwd;
    std::optional<Date> timestamp;

    bool operator==(const TranscriptImage&) const = default;

    // The decoded bytes; empty when the text is not valid base64.
    QByteArray data() const;
    // "jpg", "gif" or "webp" for exactly those media types, "png" for every other.
    QString fileExtension() const;
};

// A published artifact named by a tool result.
struct ArtifactResult {
    QString id;
    QUrl url;  // always https
    std::optional<QString> title;
    std::optional<QString> path;
    std::optional<QString> toolUseID;

    bool operator==(const ArtifactResult&) const = default;
};

// A title a transcript gives a session.
struct SessionTitle {
    enum class Kind { agentName, custom, ai };
    static constexpr std::array<Kind, 3> allKinds{Kind::agentName, Kind::custom, Kind::ai};

    // Per kind, in the order of allKinds: the line "type" that marks it and the key that carries its text.
    static constexpr std::array<std::string_view, 3> rawValues{"agent-name", "custom-title", "ai-title"};
    static constexpr std::array<std::string_view, 3> textKeys{"agentName", "customTitle", "aiTitle"};

    static QString rawValue(Kind kind);
    static QString textKey(Kind kind);
    static std::optional<Kind> kindFromRaw(QStringView raw);

    QString sessionID;
    Kind kind = Kind::ai;
    QString text;                 // as found: not trimmed, may be empty
    std::optional<QString> slug;  // the project slug, filled in by the tailer

    bool operator==(const SessionTitle&) const = default;
};

// Everything taken from one transcript line.
struct TranscriptRecord {
    std::optional<QString> type;
    std::optional<QString> sessionID;
    std::optional<QString> cwd;
    std::optional<QString> gitBranch;
    std::optional<Date> timestamp;
    std::optional<QString> promptID;
    bool isMeta = false;
    bool isSidechain = false;
    std::optional<QString> promptText;  // trimmed and summarised
    QList<ToolUse> toolUses;
    QList<QString> toolResultIDs;
    QList<TranscriptImage> images;
    std::optional<ArtifactResult> artifact;
    std::optional<SessionTitle> title;

    bool operator==(const TranscriptRecord&) const = default;
};

// One session as seen in a transcript.
struct SessionSighting {
    QString id;
    std::optional<QString> slug;
    std::optional<QString> cwd;
    std::optional<QString> branch;
    Date at;  // the latest line of the session in the batch
    std::optional<Date> fileCreated;

    bool operator==(const SessionSighting&) const = default;

    // This newer sighting, keeping the older one's folder and branch where it has none, at the later time.
    SessionSighting merged(const SessionSighting& older) const;
};

// What one step of a transcript read delivers, applied by ingest in this order.
struct TranscriptBatch {
    QList<SessionSighting> sessions;  // one per session, in order of first appearance
    QList<Prompt> prompts;            // in line order; a prompt found by looking back comes first
    QList<Candidate> candidates;      // images and artifacts, in line order
    QList<SessionTitle> titles;       // in line order, each with the slug
    std::optional<Date> fileCreated;  // the transcript file's creation time

    // No sessions, prompts, candidates or titles; the creation time does not count.
    bool isEmpty() const;
};

}  // namespace vireko
