#include "core/engine/TranscriptParser.h"

#include "core/model/Text.h"

#include <simdjson.h>

#include <cstring>
#include <memory>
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
// In the order of SessionTitle::allKinds.
constexpr std::string_view titlePatterns[] = {R"("type":"agent-name")", R"("type":"custom-title")",
                                              R"("type":"ai-title")"};
constexpr std::string_view titleTypes[] = {"agent-name", "custom-title", "ai-title"};
constexpr std::string_view titleTextKeys[] = {"agentName", "customTitle", "aiTitle"};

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

// Lookups in a line's objects. A missing key, or a value of another type, is absent; any other error means
// the line is not well-formed JSON, and the line then gives nothing.
class Fields {
public:
    bool broken = false;

    bool keep(error_code error)
    {
        if (error == simdjson::SUCCESS) return true;
        if (error != simdjson::NO_SUCH_FIELD && error != simdjson::INCORRECT_TYPE) broken = true;
        return false;
    }

    bool value(od::object& object, std::string_view key, od::value& out)
    {
        if (broken) return false;
        return keep(object.find_field_unordered(key).get(out));
    }

    std::optional<std::string_view> string(od::value& value)
    {
        std::string_view s;
        if (!keep(value.get_string().get(s))) return std::nullopt;
        return s;
    }

    std::optional<std::string_view> string(od::object& object, std::string_view key)
    {
        od::value v;
        if (!value(object, key, v)) return std::nullopt;
        return string(v);
    }

    std::optional<QString> text(od::object& object, std::string_view key)
    {
        auto s = string(object, key);
        if (!s) return std::nullopt;
        return qstring(*s);
    }

    bool object(od::object& parent, std::string_view key, od::object& out)
    {
        od::value v;
        return value(parent, key, v) && keep(v.get_object().get(out));
    }

    bool flag(od::object& object, std::string_view key)
    {
        od::value v;
        bool set = false;
        return value(object, key, v) && keep(v.get_bool().get(set)) && set;
    }

    // A string's bytes. Base64 never holds an escape, so its megabytes are copied once, straight from the
    // line; only a string with a backslash in it is unescaped first.
    std::optional<QByteArray> bytes(od::value& value)
    {
        std::string_view token = value.raw_json_token();
        while (!token.empty() && isJsonBlank(token.back()))
            token.remove_suffix(1);
        if (token.size() < 2 || token.front() != '"' || token.back() != '"') {
            auto s = string(value);
            if (!s) return std::nullopt;
            return QByteArray(s->data(), qsizetype(s->size()));
        }
        const std::string_view body = token.substr(1, token.size() - 2);
        if (std::memchr(body.data(), '\\', body.size())) {
            auto s = string(value);
            if (!s) return std::nullopt;
            return QByteArray(s->data(), qsizetype(s->size()));
        }
        return QByteArray(body.data(), qsizetype(body.size()));
    }
};

// What the blocks of one message's content give, gathered in one pass.
struct Blocks {
    QList<ToolUse> toolUses;
    qsizetype toolResults = 0;
    std::optional<QString> firstResultID;
    QList<QString> toolResultIDs;
    QList<TranscriptImage> images;
    bool textTaken = false;  // the text block that gives the prompt text has been met
    std::optional<QString> text;
};

// Appends the base64 images of one tool result's content. A content that is not an array of objects
// gives no images at all.
void readImages(Fields& f, od::value& content, const std::optional<QString>& toolUseID,
                const TranscriptRecord& record, QList<TranscriptImage>& out)
{
    od::array inner;
    if (!f.keep(content.get_array().get(inner))) return;
    QList<TranscriptImage> found;
    for (auto element : inner) {
        od::object block;
        const error_code error = element.get_object().get(block);
        if (error == simdjson::INCORRECT_TYPE) return;
        if (!f.keep(error)) return;
        if (f.string(block, "type") != "image") continue;
        od::object source;
        if (!f.object(block, "source", source)) continue;
        if (f.string(source, "type") != "base64") continue;
        od::value data;
        if (!f.value(source, "data", data)) continue;
        std::optional<QByteArray> base64 = f.bytes(data);
        if (!base64 || base64->isEmpty()) continue;
        TranscriptImage image;
        image.base64 = std::move(*base64);
        image.mediaType = f.text(source, "media_type").value_or(u"image/png"_s);
        image.toolUseID = toolUseID;
        image.sessionID = record.sessionID;
        image.cwd = record.cwd;
        image.timestamp = record.timestamp;
        found.append(std::move(image));
    }
    if (!f.broken) out.append(std::move(found));
}

void readToolUse(Fields& f, od::object& block, Blocks& blocks)
{
    auto id = f.text(block, "id");
    if (!id) return;
    auto name = f.text(block, "name");
    if (!name) return;
    std::optional<QString> filePath;
    od::object input;
    if (f.object(block, "input", input)) filePath = f.text(input, "file_path");
    blocks.toolUses.append({std::move(*id), std::move(*name), std::move(filePath)});
}

void readToolResult(Fields& f, od::object& block, const TranscriptRecord& record, Blocks& blocks)
{
    std::optional<QString> id = f.text(block, "tool_use_id");
    if (blocks.toolResults++ == 0) blocks.firstResultID = id;
    if (id) blocks.toolResultIDs.append(*id);
    od::value content;
    if (f.value(block, "content", content)) readImages(f, content, id, record, blocks.images);
}

void readText(Fields& f, od::object& block, Blocks& blocks)
{
    auto text = f.text(block, "text");
    if (text && startsWithAny(trimmedAll(*text), addedBlockPrefixes)) return;
    blocks.textTaken = true;
    blocks.text = std::move(text);
}

// The blocks of an array content; an array holding anything but objects has no blocks.
Blocks readBlocks(Fields& f, od::array& content, bool isUser, const TranscriptRecord& record)
{
    Blocks blocks;
    for (auto element : content) {
        od::object block;
        const error_code error = element.get_object().get(block);
        if (error == simdjson::INCORRECT_TYPE) return {};
        if (!f.keep(error)) return {};
        const auto type = f.string(block, "type");
        if (!type) continue;
        if (*type == "tool_use") {
            readToolUse(f, block, blocks);
        } else if (!isUser) {
            continue;
        } else if (*type == "tool_result") {
            readToolResult(f, block, record, blocks);
        } else if (*type == "text" && !blocks.textTaken) {
            readText(f, block, blocks);
        }
        if (f.broken) return {};
    }
    return blocks;
}

std::optional<QString> promptText(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const QStringView trimmed = trimmedAll(*text);
    if (trimmed.isEmpty() || startsWithAny(trimmed, notPromptPrefixes)) return std::nullopt;
    return Prompt::summarize(trimmed.toString());
}

void readArtifact(Fields& f, od::object& root, const Blocks& blocks, TranscriptRecord& record)
{
    od::object result;
    if (!f.object(root, "toolUseResult", result)) return;
    auto id = f.text(result, "artifact_id");
    if (!id) return;
    // The identifier becomes part of a file name.
    if (id->contains(u'/') || id->contains(QChar(u'\0'))) return;
    auto urlText = f.text(result, "url");
    if (!urlText) return;
    QUrl url(*urlText, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != "https"_L1) return;
    url.setScheme(u"https"_s);
    ArtifactResult artifact;
    artifact.id = std::move(*id);
    artifact.url = std::move(url);
    artifact.title = f.text(result, "title");
    artifact.path = f.text(result, "path");
    artifact.toolUseID = blocks.firstResultID;
    record.artifact = std::move(artifact);
}

std::optional<TranscriptRecord> readLine(od::parser& parser, const char* data, size_t size, size_t readable)
{
    od::document doc;
    if (parser.iterate(simdjson::padded_string_view(data, size, readable)).get(doc)) return std::nullopt;
    // One object and nothing after it: consuming the document checks that its brackets balance.
    std::string_view whole;
    if (doc.raw_json().get(whole) || whole.data() + whole.size() < data + size) return std::nullopt;
    doc.rewind();
    od::object root;
    if (doc.get_object().get(root)) return std::nullopt;

    Fields f;
    TranscriptRecord record;
    const auto type = f.string(root, "type");
    if (type) record.type = qstring(*type);
    record.sessionID = f.text(root, "sessionId");
    if (f.broken) return std::nullopt;

    for (size_t k = 0; type && k < SessionTitle::allKinds.size(); ++k) {
        if (*type != titleTypes[k]) continue;
        if (!record.sessionID) return std::nullopt;
        auto text = f.text(root, titleTextKeys[k]);
        if (!text || f.broken) return std::nullopt;
        record.title =
            SessionTitle{*record.sessionID, SessionTitle::allKinds[k], std::move(*text), std::nullopt};
        return record;
    }

    record.cwd = f.text(root, "cwd");
    record.gitBranch = f.text(root, "gitBranch");
    if (auto stamp = f.string(root, "timestamp"))
        record.timestamp =
            TranscriptParser::timestamp(QByteArrayView(stamp->data(), qsizetype(stamp->size())));
    record.promptID = f.text(root, "promptId");
    record.isMeta = f.flag(root, "isMeta");
    record.isSidechain = f.flag(root, "isSidechain");
    // Written by the agent in the user's place: the summary after compaction, and lines shown only.
    const bool writtenByAgent = f.flag(root, "isCompactSummary") || f.flag(root, "isVisibleInTranscriptOnly");

    bool isUser = type == "user";
    Blocks blocks;
    std::optional<QString> contentText;
    od::object message;
    if (f.object(root, "message", message)) {
        if (!isUser && f.string(message, "role") == "user") isUser = true;
        od::value content;
        if (f.value(message, "content", content)) {
            od::json_type kind;
            if (!f.keep(content.type().get(kind))) return std::nullopt;
            if (kind == od::json_type::string && isUser) {
                if (auto s = f.string(content)) contentText = qstring(*s);
            } else if (kind == od::json_type::array) {
                od::array array;
                if (f.keep(content.get_array().get(array))) blocks = readBlocks(f, array, isUser, record);
            }
        }
    }
    if (f.broken) return std::nullopt;

    record.toolUses = std::move(blocks.toolUses);
    if (!isUser) return record;
    record.toolResultIDs = std::move(blocks.toolResultIDs);
    if (blocks.toolResults > 0) {
        record.images = std::move(blocks.images);
    } else if (!record.isMeta && !record.isSidechain && !writtenByAgent) {
        record.promptText = promptText(contentText ? contentText : blocks.text);
    }
    readArtifact(f, root, blocks, record);
    if (f.broken) return std::nullopt;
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
    for (std::string_view pattern : titlePatterns)
        if (contains(line, pattern)) return true;
    return false;
}

bool TranscriptParser::mayBeInteresting(QByteArrayView line)
{
    return contains(line, userPattern) || contains(line, toolUsePattern) || mayBeTitle(line);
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
