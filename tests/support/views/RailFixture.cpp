/*
 * Builds one fixed shelf, with every time derived from the `now` passed in. `state` assembles
 * sessions from turns and turns from items through the small helpers, then sets the dots, unread
 * counts, selection and folding by the ids those helpers generate. Those ids are plain strings, so
 * renaming a turn or changing its item count means updating the sets at the end of `state` too.
 */
#include "tests/support/views/RailFixture.h"

namespace vireko::RailFixture {

ShelfItem item(const QString& id, const QString& session, const std::optional<QString>& prompt, Date at)
{
    ShelfItem it;
    it.id = id;
    it.kind = ShelfItemKind::image;
    it.title = id + QStringLiteral(".png");
    it.sessionID = session;
    it.promptID = prompt;
    it.createdAt = at;
    it.seenAt = at;
    return it;
}

namespace {

Session session(const QString& id, const QString& cwd, const std::optional<QString>& branch,
                const QString& title, Date started)
{
    Session s(id, std::nullopt, cwd, branch, started, started + 600);
    // An empty title leaves `customTitle` unset instead of storing an empty string; the third
    // session uses this.
    if (!title.isEmpty()) s.customTitle = title;
    return s;
}

Turn promptTurn(const QString& session, const QString& id, const QString& text, int items, Date at)
{
    QList<ShelfItem> list;
    // Item ids count from 1 and each item is 30 seconds older than the one before: turn p3 yields
    // p3-1 at t + 900 down to p3-5 at t + 780.
    for (int i = 0; i < items; ++i)
        list.append(item(QStringLiteral("%1-%2").arg(id).arg(i + 1), session, id, at - i * 30));
    return Turn(id, Prompt{id, session, at, text}, list);
}

}  // namespace

// Walks groups, turns and items in stored order and ignores folding, so the items of a collapsed
// turn are listed too. For `state` this gives 14 ids, from p3-1 to f1.
QStringList itemIDs(const RailState& state)
{
    QStringList ids;
    for (const SessionGroup& group : state.groups)
        for (const Turn& turn : group.turns)
            for (const ShelfItem& item : turn.items)
                ids.append(item.id);
    return ids;
}

RailState state(Date now)
{
    RailState s;
    // The base time is an hour before `now`, so ages stay the same whatever `now` is: the newest
    // turn, at t + 900, is 45 minutes old.
    const Date t = now - 3600;
    SessionGroup first(
        session(QStringLiteral("s1"), QStringLiteral("/home/dev/atlas"), QStringLiteral("main"),
                QStringLiteral("Redesign the onboarding screens"), t),
        {promptTurn(QStringLiteral("s1"), QStringLiteral("p3"),
                    QStringLiteral("Make the welcome card darker and try three accent colours"), 5, t + 900),
         promptTurn(QStringLiteral("s1"), QStringLiteral("p2"), QStringLiteral("Sketch the sign-in flow"), 3,
                    t + 600),
         Turn(Turn::earlierPrefix + QStringLiteral("s1"), std::nullopt,
              {item(QStringLiteral("e1"), QStringLiteral("s1"), std::nullopt, t),
               item(QStringLiteral("e2"), QStringLiteral("s1"), std::nullopt, t)})},
        t + 900);
    SessionGroup second(
        session(QStringLiteral("s2"), QStringLiteral("/home/dev/charts"), QStringLiteral("plots"),
                QStringLiteral("Benchmark plots"), t - 86400 * 2),
        {promptTurn(QStringLiteral("s2"), QStringLiteral("q1"), QStringLiteral("Plot p99 by size"), 2, t)},
        t);
    SessionGroup third(
        session(QStringLiteral("s3"), QStringLiteral("/home/dev/notes"), std::nullopt, QString(), t - 7200),
        {promptTurn(QStringLiteral("s3"), QStringLiteral("r1"), QString(), 1, t - 7200)}, t - 7200);
    // The session, its turn and its item must agree on the id, so all three derive it from the
    // same path through `Session::folderID`.
    SessionGroup folder(
        Session(Session::folderID(QStringLiteral("/home/dev/Screenshots")), std::nullopt,
                QStringLiteral("/home/dev/Screenshots"), std::nullopt, t - 9000, t - 9000),
        {Turn(Turn::earlierPrefix + Session::folderID(QStringLiteral("/home/dev/Screenshots")), std::nullopt,
              {item(QStringLiteral("f1"), Session::folderID(QStringLiteral("/home/dev/Screenshots")),
                    std::nullopt, t - 9000)})},
        t - 9000);
    s.groups = {first, second, third, folder};
    s.currentID = first.id();
    s.collapsed.ids.insert(QStringLiteral("p2"));
    for (const QString& id : {QStringLiteral("p3-1"), QStringLiteral("p3-2"), QStringLiteral("p2-3")})
        s.dots.insert(id);
    s.dots.insert(QStringLiteral("q1-1"));
    // These counts match the dots above: p3-1, p3-2 and p2-3 belong to s1, q1-1 to s2. Change them
    // together.
    s.unread = {{QStringLiteral("s1"), 3}, {QStringLiteral("s2"), 1}};
    s.selectedItemID = QStringLiteral("p3-2");
    s.open = true;
    s.display = 1;
    s.now = now;
    // A fixed zone keeps clock times in the pictures independent of the machine's own zone.
    s.zone = QTimeZone::utc();
    return s;
}

}  // namespace vireko::RailFixture
