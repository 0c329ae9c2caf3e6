// Transcript lines and their expected records; kept apart from the test classes so that moc never has to
// read raw string literals.
#include "tests/core/engine/TranscriptLineCases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireko::test {

namespace {

QString orNone(const std::optional<QString>& text)
{
    return text ? *text : u"~"_s;
}

QString kindName(SessionTitle::Kind kind)
{
    switch (kind) {
        case SessionTitle::Kind::agentName:
            return u"agentName"_s;
        case SessionTitle::Kind::custom:
            return u"custom"_s;
        case SessionTitle::Kind::ai:
            return u"ai"_s;
    }
    return {};
}

QString time(Date date)
{
    return QString::number(date.unixSeconds(), 'f', 3);
}

// A JSON string literal of the text.
QString quoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString stamp(int minute, int second)
{
    return u"2025-06-01T12:%1:%2.000Z"_s.arg(minute, 2, 10, QChar(u'0')).arg(second, 2, 10, QChar(u'0'));
}

}  // namespace

QString describe(const std::optional<TranscriptRecord>& record)
{
    if (!record) return u"-"_s;
    QStringList parts;
    const auto add = [&](const QString& name, const std::optional<QString>& value) {
        if (value) parts.append(name + u'=' + *value);
    };
    add(u"type"_s, record->type);
    add(u"session"_s, record->sessionID);
    add(u"cwd"_s, record->cwd);
    add(u"branch"_s, record->gitBranch);
    if (record->timestamp) parts.append(u"time="_s + time(*record->timestamp));
    add(u"prompt-id"_s, record->promptID);
    if (record->isMeta) parts.append(u"meta"_s);
    if (record->isSidechain) parts.append(u"sidechain"_s);
    add(u"text"_s, record->promptText);
    for (const ToolUse& use : record->toolUses)
        parts.append(u"use=%1|%2|%3"_s.arg(use.id, use.name, orNone(use.filePath)));
    for (const QString& id : record->toolResultIDs)
        parts.append(u"result="_s + id);
    for (const TranscriptImage& image : record->images) {
        QString where = orNone(image.sessionID) + u'|' + orNone(image.cwd) + u'|' +
                        (image.timestamp ? time(*image.timestamp) : u"~"_s);
        parts.append(u"image=%1|%2|%3|%4|%5"_s.arg(orNone(image.toolUseID), image.mediaType,
                                                   image.fileExtension(), QString::fromLatin1(image.base64),
                                                   where));
    }
    if (const auto& a = record->artifact)
        parts.append(u"artifact=%1|%2|%3|%4|%5"_s.arg(a->id, a->url.toString(), orNone(a->title),
                                                      orNone(a->path), orNone(a->toolUseID)));
    if (const auto& t = record->title)
        parts.append(u"title=%1|%2|%3|%4"_s.arg(t->sessionID, kindName(t->kind), t->text, orNone(t->slug)));
    return parts.join(u"; "_s);
}

double lineTime(int minute, int second)
{
    return 1748779200.0 + minute * 60 + second;
}

QByteArray userPrompt(const QString& session, const QString& promptID, const QString& text, int minute,
                      int second)
{
    return uR"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":"/work/app","sessionId":"%1","version":"2.0.1","gitBranch":"main","type":"user","message":{"role":"user","content":%2},"uuid":"u-%3","timestamp":"%4","promptId":"%3"})"_s
        .arg(session, quoted(text), promptID, stamp(minute, second))
        .toUtf8();
}

QByteArray assistantText(const QString& session, const QString& text, int minute, int second)
{
    return uR"({"parentUuid":"x","isSidechain":false,"cwd":"/work/app","sessionId":"%1","type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":%2}]},"timestamp":"%3"})"_s
        .arg(session, quoted(text), stamp(minute, second))
        .toUtf8();
}

QByteArray toolCall(const QString& session, const QString& id, const QString& name, const QString& filePath,
                    int minute, int second)
{
    return uR"({"cwd":"/work/app","sessionId":"%1","type":"assistant","message":{"role":"assistant","content":[{"type":"tool_use","id":"%2","name":"%3","input":{"file_path":%4}}]},"timestamp":"%5"})"_s
        .arg(session, id, name, quoted(filePath), stamp(minute, second))
        .toUtf8();
}

QByteArray toolResult(const QString& session, const QString& id, const QList<QByteArray>& images,
                      const QString& promptID, int minute, int second)
{
    QStringList blocks;
    for (const QByteArray& image : images)
        blocks.append(
            uR"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"%1"}})"_s.arg(
                QString::fromLatin1(image)));
    const QString prompt = promptID.isEmpty() ? QString() : uR"(,"promptId":"%1")"_s.arg(promptID);
    return uR"({"cwd":"/work/app","sessionId":"%1","type":"user","message":{"role":"user","content":[{"tool_use_id":"%2","type":"tool_result","content":[%3]}]},"timestamp":"%4"%5,"toolUseResult":{"type":"image"}})"_s
        .arg(session, id, blocks.join(u','), stamp(minute, second), prompt)
        .toUtf8();
}

QByteArray titleLine(const QString& session, SessionTitle::Kind kind, const QString& text)
{
    return uR"({"type":"%1","%2":%3,"sessionId":"%4"})"_s
        .arg(SessionTitle::rawValue(kind), SessionTitle::textKey(kind), quoted(text), session)
        .toUtf8();
}

QByteArray artifactResult(const QString& session, const QString& toolUseID, const QString& url,
                          const QString& path)
{
    const QString pathKey = path.isEmpty() ? QString() : uR"(,"path":%1)"_s.arg(quoted(path));
    return uR"({"type":"user","sessionId":"%1","timestamp":"%2","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"%3","content":"published"}]},"toolUseResult":{"artifact_id":"a1","url":%4,"title":"Chart"%5}})"_s
        .arg(session, stamp(0, 0), toolUseID, quoted(url), pathKey)
        .toUtf8();
}

QList<LineCase> transcriptLineCases()
{
    QList<LineCase> cases;
    const auto row = [&](const char* name, const char* line, const char* expected) {
        cases.append({name, QByteArray(line), QString::fromUtf8(expected)});
    };

    // Prefilters.
    row("assistant text only",
        R"({"type":"assistant","sessionId":"s1","timestamp":"2025-06-01T12:34:56Z","message":{"role":"assistant","content":[{"type":"text","text":"done"}]}})",
        "-");
    row("blank after colons hides a user line",
        R"({"type": "user", "sessionId": "s1", "message": {"role": "user", "content": "hello"}})", "-");
    row("blank after colons, but a tool call block",
        R"({"type": "user", "sessionId": "s1", "message": {"role": "user", "content": [{"type": "tool_use", "id": "t1", "name": "Bash"}]}})",
        "type=user; session=s1; use=t1|Bash|~");
    row("tool_use_id alone does not pass",
        R"({"type":"assistant","message":{"content":[{"tool_use_id":"t1"}]}})", "-");

    // Title lines.
    row("custom title",
        R"({"type":"custom-title","customTitle":"Fix login","sessionId":"s1","cwd":"/a","timestamp":"2025-06-01T12:34:56Z","promptId":"p1"})",
        "type=custom-title; session=s1; title=s1|custom|Fix login|~");
    row("custom title, keys in another order",
        R"({"sessionId":"s1","customTitle":"Fix login","type":"custom-title"})",
        "type=custom-title; session=s1; title=s1|custom|Fix login|~");
    row("custom title without session", R"({"type":"custom-title","customTitle":"Fix login"})", "-");
    row("custom title as a number", R"({"type":"custom-title","customTitle":7,"sessionId":"s1"})", "-");
    row("ai title under the custom key", R"({"type":"ai-title","customTitle":"Fix login","sessionId":"s1"})",
        "-");
    row("empty title", R"({"type":"ai-title","aiTitle":"","sessionId":"s1"})",
        "type=ai-title; session=s1; title=s1|ai||~");
    row("agent name", R"({"type":"agent-name","agentName":"reviewer","sessionId":"s2"})",
        "type=agent-name; session=s2; title=s2|agentName|reviewer|~");

    // Tool calls.
    row("tool call with a file path",
        R"({"type":"assistant","sessionId":"s1","message":{"role":"assistant","content":[{"type":"tool_use","id":"t1","name":"Write","input":{"file_path":"/tmp/a.png","content":"x"}}]}})",
        "type=assistant; session=s1; use=t1|Write|/tmp/a.png");
    row("tool call without input",
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Write"}]}})",
        "type=assistant; use=t1|Write|~");
    row("tool call with a file path of another type",
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Write","input":{"file_path":3}}]}})",
        "type=assistant; use=t1|Write|~");
    row("tool call without name, and an empty block",
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1"},{},{"type":"tool_use","id":"t2","name":"Read"}]}})",
        "type=assistant; use=t2|Read|~");
    row("content holding something other than objects has no blocks",
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Read"},"text"]}})",
        "type=assistant");

    // Prompts.
    row("prompt trimmed",
        R"({"type":"user","sessionId":"s1","promptId":"p1","timestamp":"2025-06-01T12:34:56.789Z","message":{"role":"user","content":"  hello\n"}})",
        "type=user; session=s1; time=1748781296.789; prompt-id=p1; text=hello");
    row("prompt of blanks",
        R"({"type":"user","sessionId":"s1","message":{"role":"user","content":" \t\n "}})",
        "type=user; session=s1");
    row("prompt summarised to its first line",
        R"({"type":"user","message":{"content":"\n\n  first line  \nsecond"}})",
        "type=user; text=first line");
    row("command",
        R"({"type":"user","sessionId":"s1","promptId":"p1","timestamp":"2025-06-01T12:34:56Z","message":{"role":"user","content":"<command-name>/clear</command-name>"}})",
        "type=user; session=s1; time=1748781296.000; prompt-id=p1");
    row("command with arguments",
        R"({"type":"user","sessionId":"s1","promptId":"p1","timestamp":"2025-06-01T12:34:56Z","message":{"role":"user","content":"<command-name>/goal</command-name>\n<command-message>goal</command-message>\n<command-args>simplify   this\n repo</command-args>"}})",
        "type=user; session=s1; time=1748781296.000; prompt-id=p1; text=/goal simplify this repo");
    row("command with arguments, message first, in a text block",
        R"({"type":"user","message":{"content":[{"type":"text","text":"<command-message>review is running</command-message>\n<command-name>/review</command-name>\n<command-args>the parser</command-args>"}]}})",
        "type=user; text=/review the parser");
    row("command with blank arguments",
        R"({"type":"user","message":{"content":"<command-name>/model</command-name>\n<command-message>model</command-message>\n<command-args> </command-args>"}})",
        "type=user");
    row("command arguments without a name",
        R"({"type":"user","message":{"content":"<command-message>x</command-message><command-args>do it</command-args>"}})",
        "type=user");
    row("command arguments not closed",
        R"({"type":"user","message":{"content":"<command-name>/goal</command-name><command-args>do it"}})",
        "type=user");
    row("meta command with arguments",
        R"({"type":"user","isMeta":true,"message":{"content":"<command-name>/goal</command-name><command-args>do it</command-args>"}})",
        "type=user; meta");
    row("queued prompt from a human, summarised as typed prompts are",
        R"({"type":"attachment","sessionId":"s1","cwd":"/w","uuid":"u7","timestamp":"2025-06-01T12:34:56Z","attachment":{"type":"queued_command","prompt":"  also fix\nthe docs ","commandMode":"prompt","origin":{"kind":"human"}}})",
        "type=attachment; session=s1; cwd=/w; time=1748781296.000; prompt-id=u7; text=also fix");
    row("queued prompt keeps its prompt id",
        R"({"attachment":{"origin":{"kind":"human"},"commandMode":"prompt","prompt":"go on","type":"queued_command"},"promptId":"p9","uuid":"u7","type":"attachment","sessionId":"s1"})",
        "type=attachment; session=s1; prompt-id=p9; text=go on");
    row("queued prompt without an id",
        R"({"type":"attachment","sessionId":"s1","attachment":{"type":"queued_command","prompt":"go on","commandMode":"prompt","origin":{"kind":"human"}}})",
        "type=attachment; session=s1; text=go on");
    row("queued command in another mode",
        R"({"type":"attachment","sessionId":"s1","uuid":"u7","attachment":{"type":"queued_command","prompt":"ls","commandMode":"bash","origin":{"kind":"human"}}})",
        "type=attachment; session=s1");
    row("queued prompt from another origin",
        R"({"type":"attachment","sessionId":"s1","uuid":"u7","attachment":{"type":"queued_command","prompt":"done","commandMode":"prompt","origin":{"kind":"task-notification"}}})",
        "type=attachment; session=s1");
    row("queued prompt without an origin",
        R"({"type":"attachment","sessionId":"s1","uuid":"u7","attachment":{"type":"queued_command","prompt":"done","commandMode":"prompt"}})",
        "type=attachment; session=s1");
    row("queued prompt of blanks",
        R"({"type":"attachment","sessionId":"s1","uuid":"u7","attachment":{"type":"queued_command","prompt":" \n","commandMode":"prompt","origin":{"kind":"human"}}})",
        "type=attachment; session=s1");
    row("queued prompt that is not a text",
        R"({"type":"attachment","sessionId":"s1","uuid":"u7","attachment":{"type":"queued_command","prompt":["go"],"commandMode":"prompt","origin":{"kind":"human"}}})",
        "type=attachment; session=s1");
    row("queued prompt on a sidechain",
        R"({"type":"attachment","isSidechain":true,"sessionId":"s1","uuid":"u7","attachment":{"type":"queued_command","prompt":"go","commandMode":"prompt","origin":{"kind":"human"}}})",
        "type=attachment; session=s1; sidechain");
    row("other attachment",
        R"({"type":"attachment","sessionId":"s1","attachment":{"type":"todo","prompt":"go","commandMode":"prompt","origin":{"kind":"human"}},"x":"queued_command"})",
        "-");
    row("queued prompt on a user line is not read",
        R"({"type":"user","sessionId":"s1","message":{"role":"user","content":"hello"},"attachment":{"type":"queued_command","prompt":"go","commandMode":"prompt","origin":{"kind":"human"}}})",
        "type=user; session=s1; text=hello");
    row("local command",
        R"({"type":"user","message":{"content":" <local-command-stdout>ok</local-command-stdout>"}})",
        "type=user");
    row("interruption",
        R"({"type":"user","message":{"content":[{"type":"text","text":"[Request interrupted by user]"}]}})",
        "type=user");
    row("task notification",
        R"({"type":"user","message":{"content":"<task-notification>done</task-notification>"}})",
        "type=user");
    row("bash input", R"({"type":"user","message":{"content":"<bash-input>ls</bash-input>"}})", "type=user");
    row("bash output",
        R"({"type":"user","message":{"content":"<bash-stdout>a.txt</bash-stdout><bash-stderr></bash-stderr>"}})",
        "type=user");
    row("compact summary",
        R"({"type":"user","isCompactSummary":true,"message":{"content":"This session is being continued from a previous conversation."}})",
        "type=user");
    row("shown in the transcript only",
        R"({"type":"user","isVisibleInTranscriptOnly":true,"message":{"content":"This session is being continued from a previous conversation."}})",
        "type=user");
    row("flags false",
        R"({"type":"user","isCompactSummary":false,"isMeta":false,"message":{"content":"go"}})",
        "type=user; text=go");
    row("editor blocks passed over",
        R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"<ide_opened_file>The user opened main.c</ide_opened_file>"},{"type":"text","text":"<system-reminder>careful</system-reminder>"},{"type":"text","text":"Fix the build"},{"type":"text","text":"later"}]}})",
        "type=user; text=Fix the build");
    row("first text block without text",
        R"({"type":"user","message":{"content":[{"type":"text"},{"type":"text","text":"later"}]}})",
        "type=user");
    row("meta line", R"({"type":"user","isMeta":true,"message":{"content":"Caveat: hidden"}})",
        "type=user; meta");
    row("meta line still gives results and images",
        R"({"type":"user","isMeta":true,"sessionId":"s1","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":[{"type":"image","source":{"type":"base64","data":"QUJD"}}]}]}})",
        "type=user; session=s1; meta; result=t1; image=t1|image/png|png|QUJD|s1|~|~");
    row("sidechain line", R"({"type":"user","isSidechain":true,"message":{"content":"sub task"}})",
        "type=user; sidechain");
    row("tool result beats text",
        R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"hello"},{"type":"tool_result","tool_use_id":"t9","content":"ok"}]}})",
        "type=user; result=t9");
    row("role alone does not pass the prefilter",
        R"({"sessionId":"s1","message":{"role":"user","content":"hi"}})", "-");
    row("role makes a user line",
        R"({"sessionId":"s1","message":{"role":"user","content":[{"type":"tool_use","id":"t1","name":"Bash"},{"type":"text","text":"hi there"}]}})",
        "session=s1; text=hi there; use=t1|Bash|~");
    row("type user whatever the role", R"({"type":"user","message":{"role":"assistant","content":"hi"}})",
        "type=user; text=hi");
    row("assistant role on another type",
        R"({"type":"progress","message":{"role":"assistant","content":"<tool_use>"},"x":"tool_use"})",
        "type=progress");

    // Images.
    row("two images",
        R"({"type":"user","sessionId":"s1","cwd":"/w","timestamp":"2025-06-01T12:34:56Z","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":[{"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"/9j/"}},{"type":"text","text":"x"},{"type":"image","source":{"type":"base64","data":"iVBO"}}]}]}})",
        "type=user; session=s1; cwd=/w; time=1748781296.000; result=t1; "
        "image=t1|image/jpeg|jpg|/9j/|s1|/w|1748781296.000; "
        "image=t1|image/png|png|iVBO|s1|/w|1748781296.000");
    row("escaped base64 is unescaped",
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":[{"type":"image","source":{"data":"ab\/c","type":"base64"}}]}]}})",
        "type=user; result=t1; image=t1|image/png|png|ab/c|~|~|~");
    row("unusable image blocks",
        R"({"type":"user","message":{"content":[{"type":"tool_result","content":[{"type":"image","source":{"type":"base64","data":""}},{"type":"image","source":{"type":"url","data":"QUJD"}},{"type":"image","source":"QUJD"},{"type":"image","source":{"type":"base64","data":7}}]}]}})",
        "type=user");
    row("tool result content of mixed types gives no images",
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":[{"type":"image","source":{"type":"base64","data":"QUJD"}},"x"]}]}})",
        "type=user; result=t1");
    row("media type of another JSON type",
        R"({"type":"user","message":{"content":[{"type":"tool_result","content":[{"type":"image","source":{"type":"base64","media_type":null,"data":"QUJD"}}]}]}})",
        "type=user; image=~|image/png|png|QUJD|~|~|~");
    row("image straight in the message is ignored",
        R"({"type":"user","message":{"content":[{"type":"image","source":{"type":"base64","data":"QUJD"}},{"type":"text","text":"look"}]}})",
        "type=user; text=look");
    row("tool results on an assistant line are not read",
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Read"},{"type":"tool_result","tool_use_id":"t1","content":[{"type":"image","source":{"type":"base64","data":"QUJD"}}]}]}})",
        "type=assistant; use=t1|Read|~");

    // Artifacts.
    row("artifact",
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"},{"type":"tool_result","tool_use_id":"t2"}]},"toolUseResult":{"artifact_id":"a1","url":"https://claude.ai/public/artifacts/a1","title":"Chart","path":"/w/chart.html"}})",
        "type=user; result=t1; result=t2; "
        "artifact=a1|https://claude.ai/public/artifacts/a1|Chart|/w/chart.html|t1");
    row("artifact with the scheme in capitals",
        R"({"type":"user","message":{"content":"published"},"toolUseResult":{"artifact_id":"a1","url":"HTTPS://example.com/a"}})",
        "type=user; text=published; artifact=a1|https://example.com/a|~|~|~");
    row("artifact over http",
        R"({"type":"user","toolUseResult":{"artifact_id":"a1","url":"http://example.com/a"}})", "type=user");
    row("artifact without a URL", R"({"type":"user","toolUseResult":{"artifact_id":"a1","url":"not a url"}})",
        "type=user");
    row("artifact of a file URL",
        R"({"type":"user","toolUseResult":{"artifact_id":"a1","url":"file:///etc/passwd"}})", "type=user");
    row("artifact identifier with a slash",
        R"({"type":"user","toolUseResult":{"artifact_id":"../a1","url":"https://example.com/a"}})",
        "type=user");
    row("artifact identifier with NUL",
        R"({"type":"user","toolUseResult":{"artifact_id":"a\u00001","url":"https://example.com/a"}})",
        "type=user");
    row("artifact on an assistant line",
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Publish"}]},"toolUseResult":{"artifact_id":"a1","url":"https://example.com/a"}})",
        "type=assistant; use=t1|Publish|~");
    row("tool result given as text",
        R"({"type":"user","message":{"content":"x"},"toolUseResult":"Error: no such file"})",
        "type=user; text=x");
    row("tool result given as a list", R"({"type":"user","toolUseResult":[{"type":"text","text":"a"}]})",
        "type=user");

    // Other fields, key order and malformed lines.
    row("every field",
        R"({"type":"user","sessionId":"s1","cwd":"/w","gitBranch":"dev","timestamp":"2025-06-01T12:34:56+02:00","promptId":"p1","message":{"role":"user","content":"go"}})",
        "type=user; session=s1; cwd=/w; branch=dev; time=1748774096.000; prompt-id=p1; text=go");
    row("message before type",
        R"({"message":{"content":"go","role":"user"},"promptId":"p1","timestamp":"2025-06-01T12:34:56Z","gitBranch":"dev","cwd":"/w","sessionId":"s1","type":"user"})",
        "type=user; session=s1; cwd=/w; branch=dev; time=1748781296.000; prompt-id=p1; text=go");
    row("time with a blank for the T",
        R"({"type":"user","sessionId":"s1","timestamp":"2025-06-01 12:34:56Z","message":{"content":"go"}})",
        "type=user; session=s1; text=go");
    row("mistyped fields are absent",
        R"({"type":"user","sessionId":5,"cwd":null,"gitBranch":[],"timestamp":1748781296,"promptId":{},"isMeta":"true","message":{"content":"go"}})",
        "type=user; text=go");
    row("no session identifier",
        R"({"type":"file-history-snapshot","messageId":"m1","snapshot":{"trackedFileBackups":{}},"x":"tool_use"})",
        "type=file-history-snapshot");
    row("two objects on one line", R"({"type":"user","message":{"content":"a"}}{"type":"user"})", "-");
    row("trailing text", R"({"type":"user","message":{"content":"a"}} x)", "-");
    row("trailing blanks", "{\"type\":\"user\",\"message\":{\"content\":\"a\"}} \r", "type=user; text=a");
    row("garbage inside the message",
        R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"x"}]KKKK},"promptId":"p2"})",
        "-");
    row("missing comma between fields", R"({"type":"user" "message":{"content":"a"}})", "-");
    row("brackets crossed inside the content",
        R"({"type":"user","message":{"content":[{"type":"text","text":"a"}}})", "-");
    row("trailing comma", R"({"type":"user","message":{"content":"a"},})", "-");
    row("a repeated key counts last", R"({"type":"assistant","type":"user","message":{"content":"hi"}})",
        "type=user; text=hi");
    row("cut short", R"({"type":"user","message":{"content":"a"})", "-");
    row("cut inside a string", R"({"type":"user","message":{"content":"a)", "-");
    row("array at the top", R"([{"type":"user","message":{"content":"a"}}])", "-");
    row("string at the top", R"("tool_use")", "-");
    row("invalid UTF-8", "{\"type\":\"user\",\"message\":{\"content\":\"\xff\xfe\"}}", "-");
    row("unicode escapes", R"({"type":"user","message":{"content":"caf\u00e9 \ud83d\ude00"}})",
        "type=user; text=café 😀");
    return cases;
}

}  // namespace vireko::test
