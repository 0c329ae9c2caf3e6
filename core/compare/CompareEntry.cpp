#include "core/compare/CompareEntry.h"

namespace vireko {

namespace {

std::optional<QString> firstLine(const QString& text)
{
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QString trimmed = line.trimmed().toString();
        if (!trimmed.isEmpty()) return trimmed;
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
