#include "core/model/Preferences.h"

#include "core/model/Text.h"

#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// Reads the stored values of one dictionary; a missing key or a value of another type gives nothing.
class Stored {
public:
    explicit Stored(const DefaultsDictionary& dictionary) : dictionary_(dictionary) {}

    const DefaultsValue* find(const QString& key) const
    {
        const auto it = dictionary_.find(key);
        return it == dictionary_.end() ? nullptr : &it->second;
    }

    std::optional<qint64> whole(const QString& key) const
    {
        const DefaultsValue* value = find(key);
        return value ? value->whole() : std::nullopt;
    }

    // Sets the field when the stored whole number passes the test.
    template <typename Accept>
    void whole(const QString& key, qint64& field, Accept accept) const
    {
        if (auto value = whole(key); value && accept(*value)) field = *value;
    }

    void whole(const QString& key, qint64& field, ClosedRange<qint64> range) const
    {
        whole(key, field, [range](qint64 value) { return range.contains(value); });
    }

    void flag(const QString& key, bool& field) const
    {
        if (const DefaultsValue* value = find(key))
            if (auto flag = value->boolean()) field = *flag;
    }

    std::optional<QString> text(const QString& key) const
    {
        const DefaultsValue* value = find(key);
        return value ? value->text() : std::nullopt;
    }

    std::optional<QStringList> texts(const QString& key) const
    {
        const DefaultsValue* value = find(key);
        return value ? value->textList() : std::nullopt;
    }

    template <typename E>
    void choice(const QString& key, E& field) const
    {
        if (auto raw = text(key))
            if (auto value = choiceFromRaw<E>(*raw)) field = *value;
    }

    void nonEmptyText(const QString& key, std::optional<QString>& field) const
    {
        if (auto value = text(key); value && !value->isEmpty()) field = *value;
    }

private:
    const DefaultsDictionary& dictionary_;
};

const QString displayStylesKey = u"displayStyles"_s;

}  // namespace

QStringList Preferences::retiredKeys()
{
    return {displayStylesKey};
}

QStringList Preferences::optionalKeys()
{
    return {u"claudeHome"_s, u"scratchRoot"_s, u"railSidebar"_s};
}

Preferences Preferences::load(const DefaultsDictionary& dictionary)
{
    const Stored stored(dictionary);
    Preferences prefs;
    stored.choice(u"layout"_s, prefs.layout);
    stored.whole(u"hotkeyKeyCode"_s, prefs.hotkeyKeyCode, ClosedRange<qint64>{0, 127});
    stored.whole(u"hotkeyModifiers"_s, prefs.hotkeyModifiers, [](qint64 value) { return value > 0; });
    stored.flag(u"hoverEnabled"_s, prefs.hoverEnabled);
    stored.whole(u"hoverDwellMs"_s, prefs.hoverDwellMs, dwellRange);
    stored.flag(u"launchAtLogin"_s, prefs.launchAtLogin);
    stored.flag(u"deleteOriginals"_s, prefs.deleteOriginals);
    stored.whole(u"retentionDays"_s, prefs.retentionDays, retentionRange);
    stored.whole(u"maxItems"_s, prefs.maxItems, maxItemsRange);
    stored.flag(u"compareVersions"_s, prefs.compareVersions);
    stored.whole(u"versionsShown"_s, prefs.versionsShown, versionsRange);
    stored.whole(u"compareKeyCode"_s, prefs.compareKeyCode, [](qint64 value) {
        return value >= 0 && value <= 127 &&
               std::find(compareKeysReserved.begin(), compareKeysReserved.end(), value) ==
                   compareKeysReserved.end();
    });
    stored.choice(u"arrivalSignal"_s, prefs.arrivalSignal);
    stored.choice(u"glowStrength"_s, prefs.glowStrength);
    stored.whole(u"glowPulses"_s, prefs.glowPulses, pulseRange);
    stored.flag(u"pillPreview"_s, prefs.pillPreview);
    stored.choice(u"pillPile"_s, prefs.pillPile);

    if (auto style = stored.text(u"displayStyle"_s)) {
        prefs.displayStyle =
            DisplayStyleChoice::fromRawValue(*style).value_or(DisplayStyleChoice::defaultChoice());
    } else if (const DefaultsValue* retired = stored.find(displayStylesKey)) {
        if (auto perDisplay = retired->textDictionary()) {
            QStringList styles;
            for (const auto& [display, style] : *perDisplay)
                styles.append(style);
            prefs.displayStyle = DisplayStyleChoice::migrate(styles);
        }
    }

    stored.flag(u"activeDisplayOnly"_s, prefs.activeDisplayOnly);
    if (auto types = stored.texts(u"fileTypes"_s)) {
        prefs.fileKinds.clear();
        for (const QString& raw : *types)
            if (auto kind = shelfItemKindFromRaw(raw); kind && *kind != ShelfItemKind::file)
                prefs.fileKinds.insert(*kind);
    }
    if (auto extensions = stored.texts(u"extraExtensions"_s))
        prefs.extraExtensions = parseExtensions(extensions->join(u','));
    stored.flag(u"outsideProjectOnly"_s, prefs.outsideProjectOnly);
    if (auto folders = stored.texts(u"watchedFolders"_s)) {
        QSet<QString> seen;
        for (const QString& folder : *folders) {
            if (folder.isEmpty() || seen.contains(folder)) continue;
            seen.insert(folder);
            prefs.watchedFolders.append(folder);
        }
    }
    stored.flag(u"quietMode"_s, prefs.quietMode);
    stored.flag(u"showInMenuBar"_s, prefs.showInMenuBar);
    stored.flag(u"autoCheckUpdates"_s, prefs.autoCheckUpdates);
    stored.flag(u"shareUsage"_s, prefs.shareUsage);
    stored.nonEmptyText(u"claudeHome"_s, prefs.claudeHome);
    stored.nonEmptyText(u"scratchRoot"_s, prefs.scratchRoot);
    if (const DefaultsValue* value = stored.find(u"railSidebar"_s))
        if (auto width = value->number(); width && std::isfinite(*width) && *width > 0)
            prefs.railSidebar = *width;
    return prefs;
}

DefaultsDictionary Preferences::dictionary() const
{
    QStringList fileTypes;
    for (ShelfItemKind kind : fileKinds)
        fileTypes.append(rawValue(kind));
    std::sort(fileTypes.begin(), fileTypes.end());

    DefaultsDictionary entries{
        {u"layout"_s, rawValue(layout)},
        {u"hotkeyKeyCode"_s, hotkeyKeyCode},
        {u"hotkeyModifiers"_s, hotkeyModifiers},
        {u"hoverEnabled"_s, hoverEnabled},
        {u"hoverDwellMs"_s, hoverDwellMs},
        {u"launchAtLogin"_s, launchAtLogin},
        {u"deleteOriginals"_s, deleteOriginals},
        {u"retentionDays"_s, retentionDays},
        {u"maxItems"_s, maxItems},
        {u"compareVersions"_s, compareVersions},
        {u"versionsShown"_s, versionsShown},
        {u"compareKeyCode"_s, compareKeyCode},
        {u"arrivalSignal"_s, rawValue(arrivalSignal)},
        {u"glowStrength"_s, rawValue(glowStrength)},
        {u"glowPulses"_s, glowPulses},
        {u"pillPreview"_s, pillPreview},
        {u"pillPile"_s, rawValue(pillPile)},
        {u"displayStyle"_s, displayStyle.rawValue()},
        {u"activeDisplayOnly"_s, activeDisplayOnly},
        {u"fileTypes"_s, fileTypes},
        {u"extraExtensions"_s, extraExtensions},
        {u"outsideProjectOnly"_s, outsideProjectOnly},
        {u"watchedFolders"_s, watchedFolders},
        {u"quietMode"_s, quietMode},
        {u"showInMenuBar"_s, showInMenuBar},
        {u"autoCheckUpdates"_s, autoCheckUpdates},
        {u"shareUsage"_s, shareUsage},
    };
    if (claudeHome) entries.insert_or_assign(u"claudeHome"_s, *claudeHome);
    if (scratchRoot) entries.insert_or_assign(u"scratchRoot"_s, *scratchRoot);
    if (railSidebar) entries.insert_or_assign(u"railSidebar"_s, *railSidebar);
    return entries;
}

qint64 Preferences::versionsKept() const
{
    return compareVersions ? versionsShown : 0;
}

ArrivalSignal Preferences::signal(ArrivalSignal chosen, const DisplayStyleChoice& style)
{
    return style.isPill() ? ArrivalSignal::glow : chosen;
}

ArrivalSignal Preferences::effectiveSignal() const
{
    return signal(arrivalSignal, displayStyle);
}

QStringList Preferences::parseExtensions(const QString& text)
{
    QStringList kept;
    QString piece;
    const auto finish = [&] {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && piece[start] == u'.')
            ++start;
        while (end > start && piece[end - 1] == u'.')
            --end;
        const QString extension = piece.mid(start, end - start).toLower();
        piece.clear();
        if (extension.isEmpty() || kept.contains(extension)) return;
        for (char32_t c : extension.toUcs4())
            if (!text::isLetterOrDigit(c)) return;
        kept.append(extension);
    };
    for (QChar c : text) {
        if (c == u',' || c == u';' || c == u' ' || c == u'\n' || c == u'\t')
            finish();
        else
            piece.append(c);
    }
    finish();
    return kept;
}

qint64 Preferences::whole(const QString& typed, qint64 current, ClosedRange<qint64> range)
{
    const QList<uint> characters = text::trimmed(typed).toUcs4();
    if (characters.isEmpty()) return current;
    const char32_t first = characters.front();
    if (first != U'-' && !QChar::isNumber(first)) return current;
    qsizetype runEnd = 1;
    while (runEnd < characters.size() && QChar::isNumber(characters[runEnd]))
        ++runEnd;
    if (first == U'-') return runEnd == 1 ? current : range.lower;
    // Too many digits, or number characters other than 0 to 9, count as above the range.
    QString number;
    for (qsizetype i = 0; i < runEnd; ++i) {
        const char32_t c = characters[i];
        number += QString::fromUcs4(&c, 1);
    }
    const auto value = Env::parseInteger(number);
    if (!value) return range.upper;
    return std::clamp(*value, range.lower, range.upper);
}

}  // namespace vireko
