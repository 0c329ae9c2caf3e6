#include "core/compare/CompareEntry.h"

namespace vireko {

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Tab and the space separators; line breaks are not among them.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The first line that is not empty, trimmed; nothing when that line holds only blanks.
std::optional<QString> firstLine(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        if (end > start) {
            qsizetype first = start, last = end;
            while (first < last && isBlank(text[first]))
                ++first;
            while (last > first && isBlank(text[last - 1]))
                --last;
            if (first == last) return std::nullopt;
            return text.mid(first, last - first);
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

QList<CompareEntry> compareEntries(const ShelfItem& item, const PromptText& promptText)
{
    QList<CompareEntry> entries;
    const QList<ItemVersion> versions = item.allVersions();
    entries.reserve(versions.size());
    for (const ItemVersion& version : versions) {
        CompareEntry entry;
        entry.id = int(entries.size());
        entry.url = version.fileURL;
        entry.date = version.createdAt;
        if (version.promptID && promptText) {
            if (const auto text = promptText(*version.promptID)) entry.prompt = firstLine(*text);
        }
        if (version.width && version.height)
            entry.pixels = Size{double(*version.width), double(*version.height)};
        entries.append(entry);
    }
    return entries;
}

}  // namespace vireko
