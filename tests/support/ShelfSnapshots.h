// Generated store snapshots for tests and benchmarks that bind the real shelf model: a number of items
// spread over sessions, each session a run of prompts with a few image items apiece, newest first.
#pragma once

#include "core/store/Snapshot.h"

#include <algorithm>

namespace vireko::test {

struct ShelfShape {
    int sessions = 12;
    int items = 200;
    // Items per prompt; the last prompt of a session takes what is left.
    int perPrompt = 6;
    // The newest item's time; each earlier one is a minute older.
    Date newest = Date(802008000.0);
};

// Item ids are "s<session>-p<prompt>-<n>", prompt ids "s<session>-p<prompt>", session ids "s<session>";
// thumbnails are left to the caller.
inline Snapshot shelfSnapshot(const ShelfShape& shape)
{
    Snapshot snap;
    const int sessions = std::max(1, shape.sessions);
    int made = 0;
    for (int s = 0; s < sessions; ++s) {
        const QString session = QStringLiteral("s%1").arg(s + 1);
        const int count = shape.items / sessions + (s < shape.items % sessions ? 1 : 0);
        const Date last = shape.newest - 60.0 * made;
        const Date first = last - 60.0 * std::max(0, count - 1);
        Session record(session, std::nullopt, QStringLiteral("/home/dev/project-%1").arg(s + 1),
                       QStringLiteral("feature/branch-%1").arg(s + 1), first - 60, last);
        record.customTitle = QStringLiteral("Session %1 of the benchmark").arg(s + 1);
        snap.sessions.append(record);
        const int prompts = std::max(1, (count + shape.perPrompt - 1) / std::max(1, shape.perPrompt));
        for (int p = 0, k = 0; p < prompts; ++p) {
            const QString prompt = session + QStringLiteral("-p%1").arg(p + 1);
            const int inPrompt = std::min(shape.perPrompt, count - k);
            snap.prompts.append(Prompt{prompt, session, last - 60.0 * (k + inPrompt),
                                       QStringLiteral("Draw version %1 of the chart for the report").arg(p + 1)});
            for (int i = 0; i < inPrompt; ++i, ++k, ++made) {
                ShelfItem it;
                it.id = prompt + QStringLiteral("-%1").arg(i + 1);
                it.kind = ShelfItemKind::image;
                it.title = QStringLiteral("chart-%1.png").arg(made + 1);
                it.sessionID = session;
                it.promptID = prompt;
                it.createdAt = shape.newest - 60.0 * made;
                it.seenAt = it.createdAt;
                snap.items.append(it);
            }
        }
    }
    // Prompts oldest first, as the store lists them.
    std::sort(snap.prompts.begin(), snap.prompts.end(), [](const Prompt& a, const Prompt& b) { return a.at < b.at; });
    return snap;
}

}  // namespace vireko::test
