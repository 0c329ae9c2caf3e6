// Stored item texts and whether each reads; kept apart from the test class so that moc never
// has to read raw string literals.
#include "tests/core/model/RecordsCases.h"

#include <QString>

QList<JsonCase> itemJsonCases()
{
    QList<JsonCase> rows;
    auto newRow = [&](const char* name) {
        rows.append({name, {}, false});
        return &rows.last();
    };
    struct Row {
        JsonCase* row;
        Row& operator<<(const QByteArray& json)
        {
            row->json = json;
            return *this;
        }
        Row& operator<<(bool reads)
        {
            row->reads = reads;
            return *this;
        }
    };
    const char* base =
        R"({"id":"a","kind":"image","title":"t","sessionID":"s","sourceKinds":["chrome"],"createdAt":1.5%1})";
    auto with = [&](const char* extra) {
        return QString::fromLatin1(base).arg(QLatin1String(extra)).toUtf8();
    };
    Row{newRow("minimal")} << with("") << true;
    Row{newRow("unknown key ignored")} << with(R"(,"colour":"red")") << true;
    Row{newRow("null optional")} << with(R"(,"seenAt":null,"fileURL":null,"versions":null)") << true;
    Row{newRow("empty sourceKinds")}
        << QByteArray(
               R"({"id":"a","kind":"image","title":"t","sessionID":"s","sourceKinds":[],"createdAt":1})")
        << true;
    Row{newRow("duplicate sources")}
        << QByteArray(
               R"({"id":"a","kind":"pdf","title":"t","sessionID":"s","sourceKinds":["chrome","chrome"],"createdAt":1})")
        << true;
    Row{newRow("missing title")}
        << QByteArray(R"({"id":"a","kind":"image","sessionID":"s","sourceKinds":[],"createdAt":1})") << false;
    Row{newRow("null title")}
        << QByteArray(
               R"({"id":"a","kind":"image","title":null,"sessionID":"s","sourceKinds":[],"createdAt":1})")
        << false;
    Row{newRow("missing createdAt")}
        << QByteArray(R"({"id":"a","kind":"image","title":"t","sessionID":"s","sourceKinds":[]})") << false;
    Row{newRow("bad kind")}
        << QByteArray(
               R"({"id":"a","kind":"Image","title":"t","sessionID":"s","sourceKinds":[],"createdAt":1})")
        << false;
    Row{newRow("bad source")} << with(R"(,"sourceKinds":["web"])") << false;
    Row{newRow("source not text")}
        << QByteArray(
               R"({"id":"a","kind":"image","title":"t","sessionID":"s","sourceKinds":[3],"createdAt":1})")
        << false;
    Row{newRow("date as text")}
        << QByteArray(
               R"({"id":"a","kind":"image","title":"t","sessionID":"s","sourceKinds":[],"createdAt":"1"})")
        << false;
    Row{newRow("fractional width")} << with(R"(,"width":3.5)") << false;
    Row{newRow("width as text")} << with(R"(,"width":"3")") << false;
    Row{newRow("bad url")} << with(R"(,"fileURL":"")") << false;
    Row{newRow("relative url")} << with(R"(,"remoteURL":"just/a/path")") << false;
    Row{newRow("good version")} << with(R"(,"versions":[{"fileURL":"file:///a.png","createdAt":2}])") << true;
    Row{newRow("empty versions")} << with(R"(,"versions":[])") << true;
    Row{newRow("bad version fails item")}
        << with(R"(,"versions":[{"fileURL":"file:///a.png","createdAt":2},{"createdAt":3}])") << false;
    Row{newRow("version bad promptID")}
        << with(R"(,"versions":[{"fileURL":"file:///a.png","createdAt":2,"promptID":7}])") << false;
    Row{newRow("not an object")} << QByteArray("[1,2]") << false;
    return rows;
}
