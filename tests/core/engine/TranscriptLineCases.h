// Transcript lines for the parser, tailer and set tests, and a compact text form of what a line gives.
#pragma once

#include "core/engine/TranscriptRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vireko::test {

struct LineCase {
    const char* name;
    QByteArray line;
    QString expected;  // describe() of the record, "-" for none
};

// Lines with what the parser must make of them.
QList<LineCase> transcriptLineCases();

// "type=user; session=s1; …" with only the fields that are set, in record order; "-" for no record.
QString describe(const std::optional<TranscriptRecord>& record);

// Lines as the agent writes them, each without its line feed. Times are "2025-06-01T12:MM:SS.000Z" with
// the given minute and second.
QByteArray userPrompt(const QString& session, const QString& promptID, const QString& text, int minute = 0,
                      int second = 0);
QByteArray assistantText(const QString& session, const QString& text, int minute = 0, int second = 0);
QByteArray toolCall(const QString& session, const QString& id, const QString& name, const QString& filePath,
                    int minute = 0, int second = 0);
// A user line with one tool result for `id` carrying the given base64 images (PNG media type).
QByteArray toolResult(const QString& session, const QString& id, const QList<QByteArray>& images,
                      const QString& promptID = QString(), int minute = 0, int second = 0);
QByteArray titleLine(const QString& session, SessionTitle::Kind kind, const QString& text);
QByteArray artifactResult(const QString& session, const QString& toolUseID, const QString& url,
                          const QString& path = QString());
// The Unix time of 2025-06-01T12:MM:SSZ.
double lineTime(int minute, int second);

}  // namespace vireko::test
