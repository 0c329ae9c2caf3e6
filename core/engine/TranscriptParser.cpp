#include "core/engine/TranscriptParser.h"

#include "core/model/Text.h"

#include <simdjson.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

static_assert(TranscriptParser::padding >= simdjson::SIMDJSON_PADDING);

constexpr std::string_view imagePattern = R"("type":"image")";
constexpr std::string_view userPattern = R"("type":"user")";
constexpr std::string_view toolUsePattern = R"("tool_use")";
// A prompt the user typed while the agent was working arrives only as an attachment of this type.
constexpr std::string_view queuedPattern = R"("type":"queued_command")";
constexpr auto& titleTypes = SessionTitle::rawValues;
constexpr auto& titleTextKeys = SessionTitle::textKeys;

// Texts the agent or its tools put in the user's place; a user line beginning so is not a prompt.
constexpr std::string_view notPromptPrefixes[] = {"<local-command",       "<command-",
                                                  "[Request interrupted", "<task-notification>",
                                                  "<bash-input>",         "<bash-stdout>"};
// Text blocks the editor integration and the agent add before the user's own text.
constexpr std::string_view addedBlockPrefixes[] = {"<ide_", "<system-reminder>"};

// Lines that hold a megabyte of base64 are common; a parser that once read a far longer one gives its
// buffers back afterwards instead of keeping them for the life of the thread.
constexpr size_t keptCapacity = size_t(64) << 20;

bool contains(QByteArrayView line, std::string_view pattern)
{
    return memmem(line.data(), size_t(line.size()), pattern.data(), pattern.size()) != nullptr;
}

// `"type":"`, a title kind's raw value and a closing quotation mark, in the order of SessionTitle::allKinds.
const std::array<std::string, 3>& titlePatterns()
{
    static const std::array<std::string, 3> patterns = [] {
        std::array<std::string, 3> built;
        for (size_t k = 0; k < built.size(); ++k)
            built[k] = std::string(R"("type":")") + std::string(titleTypes[k]) + '"';
        return built;
    }();
    return patterns;
}

struct LineParser {
    od::parser parser;
    std::unique_ptr<char[]> scratch;  // a padded copy of lines given without room after them
    size_t scratchSize = 0;

    const char* padded(QByteArrayView line)
    {
        const size_t needed = size_t(line.size()) + size_t(TranscriptParser::padding);
        if (scratchSize < needed) {
            scratchSize = std::max(needed, scratchSize * 2);
            scratch = std::make_unique_for_overwrite<char[]>(scratchSize);
        }
        std::memcpy(scratch.get(), line.data(), size_t(line.size()));
        std::memset(scratch.get() + line.size(), ' ', size_t(TranscriptParser::padding));
        return scratch.get();
    }

    void release()
    {
        if (parser.capacity() > keptCapacity) parser = od::parser{};
        if (scratchSize > keptCapacity) {
            scratch.reset();
            scratchSize = 0;
        }
    }
};

LineParser& lineParser()
{
    thread_local LineParser parser;
    return parser;
}

QString qstring(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool startsWithAny(QStringView text, const auto& prefixes)
{
    for (std::string_view prefix : prefixes)
        if (text.startsWith(QLatin1StringView(prefix.data(), qsizetype(prefix.size())))) return true;
    return false;
}

bool isBlankOrLineBreak(QChar c)
{
    return text::isHorizontalWhitespace(c.unicode()) || text::isLineBreak(c.unicode());
}

// Trimmed of white space and line breaks at both ends (every such character lies in the Basic Multilingual
// Plane, so code units suffice).
QStringView trimmedAll(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrLineBreak(text[begin]))
        ++begin;
    while (end > begin && isBlankOrLineBreak(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One pass over a line, object by object and field by field in the order written, so that key order never
// matters and every object read is checked as it is walked. A value of another type than expected is
// absent; any other error means the line is not well-formed JSON, and the line then gives nothing. Texts
// are kept as views into the line or the parser's buffer until the record is made.
class Reader {
public:
    bool broken = false;

    // True on success; a type mismatch is false, anything else also breaks the line.
    bool keep(error_code error)
    {
        if (error == simdjson::SUCCESS) return true;
        if (error != simdjson::INCORRECT_TYPE) broken = true;
        return false;
    }

    template <class Each>
    void fields(od::object& object, Each&& each)
    {
        for (auto field : object) {
            std::string_view key;
            od::value value;
            if (!hard(field.unescaped_key().get(key)) || !hard(field.value().get(value))) return;
            each(key, value);
            if (broken) return;
        }
    }

    // The elements of an array that holds only objects; nothing at all when it holds anything else.
    template <class Each>
    void objects(od::value& value, Each&& each)
    {
        od::array array;
        if (!keep(value.get_array().get(array))) return;
        bool others = false;
        for (auto element : array) {
            od::value item;
            if (!hard(element.get(item))) return;
            od::object object;
            const error_code error = item.get_object().get(object);
            if (error == simdjson::INCORRECT_TYPE) others = true;
            if (!keep(error) && broken) return;
            if (others) continue;
            each(object);
            if (broken) return;
        }
        if (others) each(std::nullopt);
    }

    bool object(od::value& value, od::object& out) { return keep(value.get_object().get(out)); }

    std::optional<std::string_view> string(od::value& value)
    {
        std::string_view s;
        if (!keep(value.get_string().get(s))) return std::nullopt;
        return s;
    }

    bool flag(od::value& value)
    {
        bool set = false;
        return keep(value.get_bool().get(set)) && set;
    }

    // A string straight from the line when it holds no escape, as base64 never does, so that its
    // megabytes are copied once, into the record; unescaped otherwise.
    std::optional<std::string_view> rawString(od::value& value)
    {
        std::string_view token = value.raw_json_token();
        while (!token.empty() && isJsonBlank(token.back()))
            token.remove_suffix(1);
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
            const std::string_view body = token.substr(1, token.size() - 2);
            if (!std::memchr(body.data(), '\\', body.size())) return body;
        }
        return string(value);
    }

private:
    bool hard(error_code error)
    {
        if (error != simdjson::SUCCESS) broken = true;
        return !broken;
    }
};

using View = std::optional<std::string_view>;

struct ImageView {
    std::string_view base64;
    View mediaType;
};

struct ToolUseView {
    std::string_view id;
    std::string_view name;
    View filePath;
};

struct ResultView {
    View toolUseID;
    std::vector<ImageView> images;
};

// What one line holds, gathered in one pass before anything depends on the line's type.
struct Gathered {
    View type;
    View sessionID;
    View cwd;
    View gitBranch;
    View timestamp;
    View promptID;
    View titleTexts[std::size(titleTextKeys)];
    bool isMeta = false;
    bool isSidechain = false;
    bool writtenByAgent = false;  // the summary after compaction, or a line shown only
    View uuid;
    bool queuedByHuman = false;  // an attachment holding a prompt the user typed while the agent worked
    View queuedPrompt;
    bool hasMessage = false;
    View role;
    View contentText;              // the content, when it is a string
    std::vector<View> textBlocks;  // the "text" of each text block, in order
    std::vector<ToolUseView> toolUses;
    std::vector<ResultView> results;
    bool hasResultObject = false;  // "toolUseResult" is an object
    View artifactID;
    View url;
    View artifactTitle;
    View artifactPath;
};

std::vector<ImageView> readImages(Reader& r, od::value& content)
{
    std::vector<ImageView> images;
    r.objects(content, [&](std::optional<od::object> block) {
        if (!block) {
            images.clear();  // not an array of objects: no images at all
            return;
        }
        View type;
        View sourceType;
        View data;
        View mediaType;
        bool hasSource = false;
        r.fields(*block, [&](std::string_view key, od::value& value) {
            if (key == "type") {
                type = r.string(value);
            } else if (key == "source") {
                od::object source;
                sourceType = data = mediaType = std::nullopt;
                hasSource = r.object(value, source);
                if (!hasSource) return;
                r.fields(source, [&](std::string_view key, od::value& value) {
                    if (key == "type")
                        sourceType = r.string(value);
                    else if (key == "data")
                        data = r.rawString(value);
                    else if (key == "media_type")
                        mediaType = r.string(value);
                });
            }
        });
        if (type == "image" && hasSource && sourceType == "base64" && data && !data->empty())
            images.push_back({*data, mediaType});
    });
    return images;
}

void readBlock(Reader& r, od::object& block, Gathered& g)
{
    View type;
    View id;
    View name;
    View filePath;
    View toolUseID;
    View text;
    std::vector<ImageView> images;
    r.fields(block, [&](std::string_view key, od::value& value) {
        if (key == "type") {
            type = r.string(value);
        } else if (key == "id") {
            id = r.string(value);
        } else if (key == "name") {
            name = r.string(value);
        } else if (key == "input") {
            od::object input;
            filePath = std::nullopt;
            if (!r.object(value, input)) return;
            r.fields(input, [&](std::string_view key, od::value& value) {
                if (key == "file_path") filePath = r.string(value);
            });
        } else if (key == "tool_use_id") {
            toolUseID = r.string(value);
        } else if (key == "content") {
            images = readImages(r, value);
        } else if (key == "text") {
            text = r.string(value);
        }
    });
    if (type == "tool_use") {
        if (id && name) g.toolUses.push_back({*id, *name, filePath});
    } else if (type == "tool_result") {
        g.results.push_back({toolUseID, std::move(images)});
    } else if (type == "text") {
        g.textBlocks.push_back(text);
    }
}

void readMessage(Reader& r, od::value& value, Gathered& g)
{
    g.role = g.contentText = std::nullopt;
    g.textBlocks.clear();
    g.toolUses.clear();
    g.results.clear();
    od::object message;
    g.hasMessage = r.object(value, message);
    if (!g.hasMessage) return;
    r.fields(message, [&](std::string_view key, od::value& value) {
        if (key == "role") {
            g.role = r.string(value);
        } else if (key == "content") {
            od::json_type kind;
            if (!r.keep(value.type().get(kind))) return;
            if (kind == od::json_type::string) {
                g.contentText = r.string(value);
            } else if (kind == od::json_type::array) {
                bool others = false;
                r.objects(value, [&](std::optional<od::object> block) {
                    if (block)
                        readBlock(r, *block, g);
                    else
                        others = true;
                });
                if (others) {
                    g.textBlocks.clear();
                    g.toolUses.clear();
                    g.results.clear();
                }
            }
        }
    });
}

// {"type":"queued_command","prompt":…,"commandMode":"prompt","origin":{"kind":"human"}}: only a prompt in
// prompt mode from a human counts; other modes and origins are the agent's own.
void readAttachment(Reader& r, od::value& value, Gathered& g)
{
    g.queuedByHuman = false;
    g.queuedPrompt = std::nullopt;
    od::object attachment;
    if (!r.object(value, attachment)) return;
    const auto is = [&](od::value& value, std::string_view expected) {
        const View text = r.string(value);
        return text.has_value() && *text == expected;
    };
    bool queued = false;
    bool promptMode = false;
    bool human = false;
    View prompt;
    r.fields(attachment, [&](std::string_view key, od::value& value) {
        if (key == "type") {
            queued = is(value, "queued_command");
        } else if (key == "prompt") {
            prompt = r.string(value);
        } else if (key == "commandMode") {
            promptMode = is(value, "prompt");
        } else if (key == "origin") {
            od::object object;
            human = false;
            if (!r.object(value, object)) return;
            r.fields(object, [&](std::string_view key, od::value& value) {
                if (key == "kind") human = is(value, "human");
            });
        }
    });
    g.queuedByHuman = queued && promptMode && human && prompt.has_value();
    if (g.queuedByHuman) g.queuedPrompt = prompt;
}

void readToolUseResult(Reader& r, od::value& value, Gathered& g)
{
    g.artifactID = g.url = g.artifactTitle = g.artifactPath = std::nullopt;
    od::object result;
    g.hasResultObject = r.object(value, result);
    if (!g.hasResultObject) return;
    r.fields(result, [&](std::string_view key, od::value& value) {
        if (key == "artifact_id")
            g.artifactID = r.string(value);
        else if (key == "url")
            g.url = r.string(value);
        else if (key == "title")
            g.artifactTitle = r.string(value);
        else if (key == "path")
            g.artifactPath = r.string(value);
    });
}

std::optional<QString> text(View view)
{
    if (!view) return std::nullopt;
    return qstring(*view);
}

// The text between <tag> and </tag>, trimmed; nothing when either is missing.
std::optional<QStringView> tagged(QStringView text, QLatin1StringView tag)
{
    const QString open = u'<' + tag + u'>';
    const QString close = u"</"_s + tag + u'>';
    const qsizetype start = text.indexOf(open);
    if (start < 0) return std::nullopt;
    const qsizetype body = start + open.size();
    const qsizetype end = text.indexOf(close, body);
    if (end < 0) return std::nullopt;
    return trimmedAll(text.sliced(body, end - body));
}

// A slash command given arguments is what the user asked for: "/goal simplify this repo". A command
// without arguments (/clear, /model) asks the agent for nothing to show.
std::optional<QString> commandPrompt(QStringView text)
{
    const auto name = tagged(text, "command-name"_L1);
    const auto args = tagged(text, "command-args"_L1);
    if (!name || name->isEmpty() || !args || args->isEmpty()) return std::nullopt;
    // Arguments often run over several lines: they are one request, kept on one line.
    return Prompt::summarize((name->toString() + u' ' + args->toString()).simplified());
}

// A prompt from its raw text: trimmed, summarised, and nothing for texts the agent or its tools wrote.
std::optional<QString> promptFrom(const QString& raw)
{
    const QStringView trimmed = trimmedAll(raw);
    if (trimmed.isEmpty()) return std::nullopt;
    if (trimmed.startsWith("<command-"_L1)) return commandPrompt(trimmed);
    if (startsWithAny(trimmed, notPromptPrefixes)) return std::nullopt;
    return Prompt::summarize(trimmed.toString());
}

// The prompt text of a user line: its string content, or the first text block that is not one of those
// the editor or the agent add; a text block without text ends the search.
std::optional<QString> promptText(const Gathered& g)
{
    std::optional<QString> raw;
    if (g.contentText) {
        raw = qstring(*g.contentText);
    } else {
        for (const View& block : g.textBlocks) {
            if (!block) break;
            QString candidate = qstring(*block);
            if (startsWithAny(trimmedAll(candidate), addedBlockPrefixes)) continue;
            raw = std::move(candidate);
            break;
        }
    }
    if (!raw) return std::nullopt;
    return promptFrom(*raw);
}

std::optional<ArtifactResult> artifact(const Gathered& g)
{
    if (!g.hasResultObject || !g.artifactID || !g.url) return std::nullopt;
    // The identifier becomes part of a file name.
    if (g.artifactID->find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    QUrl url(qstring(*g.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != "https"_L1) return std::nullopt;
    url.setScheme(u"https"_s);
    std::optional<QString> toolUseID;
    if (!g.results.empty()) toolUseID = text(g.results.front().toolUseID);
    return ArtifactResult{qstring(*g.artifactID), std::move(url), text(g.artifactTitle), text(g.artifactPath),
                          std::move(toolUseID)};
}

std::optional<TranscriptRecord> readLine(od::parser& parser, const char* data, size_t size, size_t readable)
{
    od::document doc;
    if (parser.iterate(simdjson::padded_string_view(data, size, readable)).get(doc)) return std::nullopt;
    od::object root;
    if (doc.get_object().get(root)) return std::nullopt;

    Reader r;
    Gathered g;
    r.fields(root, [&](std::string_view key, od::value& value) {
        if (key == "type") {
            g.type = r.string(value);
        } else if (key == "sessionId") {
            g.sessionID = r.string(value);
        } else if (key == "cwd") {
            g.cwd = r.string(value);
        } else if (key == "gitBranch") {
            g.gitBranch = r.string(value);
        } else if (key == "timestamp") {
            g.timestamp = r.string(value);
        } else if (key == "promptId") {
            g.promptID = r.string(value);
        } else if (key == "isMeta") {
            g.isMeta = r.flag(value);
        } else if (key == "isSidechain") {
            g.isSidechain = r.flag(value);
        } else if (key == "isCompactSummary" || key == "isVisibleInTranscriptOnly") {
            g.writtenByAgent = r.flag(value) || g.writtenByAgent;
        } else if (key == "message") {
            readMessage(r, value, g);
        } else if (key == "toolUseResult") {
            readToolUseResult(r, value, g);
        } else if (key == "uuid") {
            g.uuid = r.string(value);
        } else if (key == "attachment") {
            readAttachment(r, value, g);
        } else {
            for (size_t k = 0; k < std::size(titleTextKeys); ++k)
                if (key == titleTextKeys[k]) g.titleTexts[k] = r.string(value);
        }
    });
    // One object and nothing after it.
    const char* after = nullptr;
    if (r.broken || !doc.current_location().get(after)) return std::nullopt;

    TranscriptRecord record;
    record.type = text(g.type);
    record.sessionID = text(g.sessionID);
    for (size_t k = 0; k < std::size(titleTypes); ++k) {
        if (g.type != titleTypes[k]) continue;
        if (!record.sessionID || !g.titleTexts[k]) return std::nullopt;
        record.title =
            SessionTitle{*record.sessionID, SessionTitle::allKinds[k], qstring(*g.titleTexts[k]), {}};
        return record;
    }
    record.cwd = text(g.cwd);
    record.gitBranch = text(g.gitBranch);
    if (g.timestamp)
        record.timestamp =
            TranscriptParser::timestamp(QByteArrayView(g.timestamp->data(), qsizetype(g.timestamp->size())));
    record.promptID = text(g.promptID);
    record.isMeta = g.isMeta;
    record.isSidechain = g.isSidechain;
    for (const ToolUseView& use : g.toolUses)
        record.toolUses.append({qstring(use.id), qstring(use.name), text(use.filePath)});

    if (g.type == "attachment" && g.queuedByHuman) {
        if (!record.isMeta && !record.isSidechain) record.promptText = promptFrom(qstring(*g.queuedPrompt));
        if (record.promptText && !record.promptID) record.promptID = text(g.uuid);
        return record;
    }
    if (g.type != "user" && !(g.hasMessage && g.role == "user")) return record;
    for (const ResultView& result : g.results) {
        const std::optional<QString> id = text(result.toolUseID);
        if (id) record.toolResultIDs.append(*id);
        for (const ImageView& image : result.images)
            record.images.append({QByteArray(image.base64.data(), qsizetype(image.base64.size())),
                                  image.mediaType ? qstring(*image.mediaType) : u"image/png"_s, id,
                                  record.sessionID, record.cwd, record.timestamp});
    }
    if (g.results.empty() && !record.isMeta && !record.isSidechain && !g.writtenByAgent)
        record.promptText = promptText(g);
    record.artifact = artifact(g);
    return record;
}

// Digits of a fixed width at `at`, or -1.
int digits(QByteArrayView text, qsizetype at, qsizetype width)
{
    if (at + width > text.size()) return -1;
    int value = 0;
    for (qsizetype i = at; i < at + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool expect(QByteArrayView text, qsizetype at, char c)
{
    return at < text.size() && text[at] == c;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<Date> TranscriptParser::timestamp(QByteArrayView text)
{
    // YYYY-MM-DDTHH:MM:SS, optional fractional seconds, then Z or a numeric offset ±HH:MM.
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    if (!expect(text, 4, '-') || !expect(text, 7, '-') || !expect(text, 10, 'T') || !expect(text, 13, ':') ||
        !expect(text, 16, ':') || day > daysInMonth(year, month))
        return std::nullopt;
    qsizetype at = 19;
    // Microseconds, the finest a date of this century keeps exactly; further digits are dropped.
    qint64 micros = 0;
    if (expect(text, at, '.')) {
        const qsizetype first = ++at;
        qint64 scale = 100000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            micros += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first) return std::nullopt;
    }
    int offset = 0;
    if (expect(text, at, 'Z')) {
        ++at;
    } else if (expect(text, at, '+') || expect(text, at, '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        const int hours = digits(text, at + 1, 2);
        const int minutes = digits(text, at + 4, 2);
        if (hours < 0 || hours > 23 || !expect(text, at + 3, ':') || minutes < 0 || minutes > 59)
            return std::nullopt;
        offset = sign * (hours * 3600 + minutes * 60);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    const qint64 seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return Date::fromUnix(double(seconds * 1000000 + micros) / 1e6);
}

bool TranscriptParser::mayContainImage(QByteArrayView line)
{
    return contains(line, imagePattern);
}

bool TranscriptParser::mayBeTitle(QByteArrayView line)
{
    for (const std::string& pattern : titlePatterns())
        if (contains(line, pattern)) return true;
    return false;
}

bool TranscriptParser::mayBeInteresting(QByteArrayView line)
{
    // One pass instead of one search per pattern: every pattern begins with a quotation mark, which base64
    // and most text lack, so the line is walked from one quotation mark to the next and the patterns are
    // compared only where `"t` stands.
    static const std::array<std::string_view, 6> patterns = [] {
        std::array<std::string_view, 6> all{userPattern, toolUsePattern, queuedPattern};
        for (size_t k = 0; k < titlePatterns().size(); ++k)
            all[3 + k] = titlePatterns()[k];
        return all;
    }();
    const char* at = line.data();
    const char* const end = at + line.size();
    while (end - at > 1) {
        at = static_cast<const char*>(std::memchr(at, '"', size_t(end - at)));
        if (!at) return false;
        if (end - at > 1 && at[1] == 't') {
            const auto rest = size_t(end - at);
            for (std::string_view pattern : patterns)
                if (rest >= pattern.size() && std::memcmp(at, pattern.data(), pattern.size()) == 0) return true;
        }
        ++at;
    }
    return false;
}

std::optional<TranscriptRecord> TranscriptParser::record(QByteArrayView line)
{
    return record(line, line.size());
}

std::optional<TranscriptRecord> TranscriptParser::record(const QString& line)
{
    return record(line.toUtf8());
}

std::optional<TranscriptRecord> TranscriptParser::record(QByteArrayView line, qsizetype readable)
{
    if (!mayBeInteresting(line)) return std::nullopt;
    LineParser& lp = lineParser();
    const char* data = readable - line.size() >= padding ? line.data() : lp.padded(line);
    std::optional<TranscriptRecord> result =
        readLine(lp.parser, data, size_t(line.size()), size_t(line.size() + padding));
    lp.release();
    return result;
}

QList<TranscriptImage> TranscriptParser::images(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    if (!mayContainImage(bytes)) return {};
    auto parsed = record(bytes);
    return parsed ? parsed->images : QList<TranscriptImage>{};
}

}  // namespace vireko
