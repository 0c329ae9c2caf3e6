// Index texts that load, lose single elements, or are unreadable as a whole.
#include "tests/core/store/StoreCases.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace {

// Template of one item, with %1 for the id and %2 for the title. The fixed session s matches the
// session below, so an index built from these parts is consistent.
const char* const item =
    R"({"id":"%1","kind":"image","title":"%2","sessionID":"s","sourceKinds":[],"createdAt":1})";
const char* const session = R"({"id":"s","startedAt":1,"lastActive":2})";
const char* const prompt = R"({"id":"p","sessionID":"s","at":1,"text":"draw"})";

QByteArray itemText(const char* id, const char* title = "t")
{
    // arg with two strings fills both places in one pass, so a %2 inside an id would not be
    // replaced in turn.
    return QString::fromLatin1(item).arg(QLatin1String(id), QLatin1String(title)).toUtf8();
}

// A full index around the given items, with one session and one prompt; `extra` adds or overrides keys.
QByteArray index(const QByteArray& items, const QByteArray& extra = {})
{
    // extra is put in front of the items key without a separator, so a non-empty value has to end
    // with its own comma.
    return "{" + extra + R"("items":[)" + items + R"(],"sessions":[)" + session + R"(],"prompts":[)" +
           prompt + "]}";
}

}  // namespace

// A case gives its name, the text, the number of items and of hidden records expected after
// loading, and optionally the first title, whether the maps are filled and the last run. An item
// count of -1 stands for a text that cannot be read as a whole.
QList<IndexCase> indexCases()
{
    const QByteArray a = itemText("a");
    // A broken element of items or hiddenItems is dropped alone: of a, {"id":"b"}, 7 and c two
    // items remain, and of three hidden records just h, which has both item and hiddenAt. Of two
    // items with one id the first stays. A broken session or prompt costs the whole index, as does
    // an optional key of the wrong type, while null for an optional key counts as absent.
    return {
        // Readable, with single elements dropped where the rules allow it.
        {"only the three lists", R"({"items":[],"sessions":[],"prompts":[]})", 0, 0},
        {"full index", index(a + "," + itemText("b")), 2, 0},
        {"bad item skipped", index(a + R"(,{"id":"b"},7,)" + itemText("c")), 2, 0},
        {"bad hidden record skipped",
         index(a, R"("hiddenItems":[{"item":)" + itemText("h") + R"(,"hiddenAt":3},{"item":)" +
                      itemText("g") + R"(},{"hiddenAt":3}],)"),
         1, 1},
        {"duplicate item ids", index(itemText("a", "first") + "," + itemText("a", "second")), 1, 0,
         u"first"_s},
        {"optional keys null",
         index(a, R"("version":null,"lastRunAt":null,"hidden":null,"hiddenItems":null,"deleted":null,)"
                  R"("deletedPaths":null,"titleChecks":null,)"),
         1, 0},
        {"unknown keys and any version", index(a, R"("future":{"x":1},"version":7,)"), 1, 0},
        {"maps and hidden ids",
         index(a, R"("hidden":["x","y"],"deleted":{"x":5},"deletedPaths":{"/p":5.5},"titleChecks":{"s":9},)"),
         1,
         0,
         {},
         true},
        {"last run", index(a, R"("lastRunAt":12.5,)"), 1, 0, {}, false, vireko::Date(12.5)},

        // Unreadable as a whole.
        {"empty file", "", -1, 0},
        {"malformed", R"({"items":[)", -1, 0},
        {"not an object", "[]", -1, 0},
        {"empty object", "{}", -1, 0},
        {"no items", R"({"sessions":[],"prompts":[]})", -1, 0},
        {"no sessions", R"({"items":[],"prompts":[]})", -1, 0},
        {"no prompts", R"({"items":[],"sessions":[]})", -1, 0},
        {"items null", R"({"items":null,"sessions":[],"prompts":[]})", -1, 0},
        {"items an object", R"({"items":{},"sessions":[],"prompts":[]})", -1, 0},
        {"one bad session", R"({"items":[],"sessions":[{"id":"s","startedAt":1}],"prompts":[]})", -1, 0},
        {"one bad prompt", R"({"items":[],"sessions":[],"prompts":[{"id":"p","sessionID":"s","at":1}]})", -1,
         0},
        {"version as text", index(a, R"("version":"1",)"), -1, 0},
        {"version with a fraction", index(a, R"("version":1.5,)"), -1, 0},
        {"lastRunAt as text", index(a, R"("lastRunAt":"yesterday",)"), -1, 0},
        {"hidden not a list", index(a, R"("hidden":"a",)"), -1, 0},
        {"hidden id a number", index(a, R"("hidden":["a",3],)"), -1, 0},
        {"hiddenItems an object", index(a, R"("hiddenItems":{},)"), -1, 0},
        {"deleted mark as text", index(a, R"("deleted":{"a":"now"},)"), -1, 0},
        {"deletedPaths a list", index(a, R"("deletedPaths":[],)"), -1, 0},
        {"title check null", index(a, R"("titleChecks":{"s":null},)"), -1, 0},
    };
}
