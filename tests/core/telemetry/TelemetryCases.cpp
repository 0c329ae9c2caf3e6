#include "tests/core/telemetry/TelemetryCases.h"

const QByteArray milestoneBody =
    R"({"api_key":"phc_K3y\/Z+1","distinct_id":"0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0",)"
    R"("event":"first_item_viewed","properties":{"$geoip_disable":true,"$lib":"vireko",)"
    R"("$process_person_profile":false,"app_version":"1.4.0","kind":"pdf","macos":"2.36"},)"
    R"("timestamp":"2025-03-07T09:15:02Z"})";

const QByteArray dailyCountBody =
    R"({"api_key":"phc_K3y\/Z+1","distinct_id":"0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0",)"
    R"("event":"items_captured","properties":{"$geoip_disable":true,"$lib":"vireko",)"
    R"("$process_person_profile":false,"app_version":"1.4.0","count":12,"macos":"2.36"},)"
    R"("timestamp":"2025-03-07T09:15:02Z"})";

const QByteArray launchBody =
    R"({"api_key":"","distinct_id":"","event":"app_launched","properties":{"$geoip_disable":true,)"
    R"("$lib":"vireko","$process_person_profile":false,"app_version":"","macos":""},)"
    R"("timestamp":"0001-01-01T00:00:00Z"})";

// App version: quote, backslash, slash, line feed, tab, U+0001, e acute, U+2028.
const QByteArray escapedBody =
    "{\"api_key\":\"t\",\"distinct_id\":\"d\",\"event\":\"items_captured\",\"properties\":{\"$geoip_"
    "disable\":true,"
    "\"$lib\":\"vireko\",\"$process_person_profile\":false,\"app_version\":\"\\\"\\\\\\/"
    "\\n\\t\\u0001\xc3\xa9\xe2\x80\xa8\","
    "\"count\":0,\"macos\":\"2.36\"},\"timestamp\":\"2025-03-07T09:15:02Z\"}";

const QByteArray fullLedger =
    R"({"reached":{"first_item_viewed":"pdf"},"sent":["a","b","a"],"captured":3,"summarisedOn":"2025-03-07"})";

QList<LedgerCase> ledgerCases()
{
    return {
        {"full",
         R"({"reached":{"first_item_viewed":""},"sent":["first_item_viewed"],"captured":3,)"
         R"("summarisedOn":"2025-03-07","other":1})",
         true},
        {"no day", R"({"reached":{},"sent":[],"captured":0})", true},
        {"null day", R"({"reached":{},"sent":[],"captured":0,"summarisedOn":null})", true},
        {"no captured", R"({"reached":{},"sent":[]})", false},
        {"captured as text", R"({"reached":{},"sent":[],"captured":"3"})", false},
        {"captured with a fraction", R"({"reached":{},"sent":[],"captured":1.5})", false},
        {"captured null", R"({"reached":{},"sent":[],"captured":null})", false},
        {"no sent", R"({"reached":{},"captured":0})", false},
        {"sent holds a number", R"({"reached":{},"sent":[1],"captured":0})", false},
        {"no reached", R"({"sent":[],"captured":0})", false},
        {"reached an array", R"({"reached":[],"sent":[],"captured":0})", false},
        {"reached value a number", R"({"reached":{"a":1},"sent":[],"captured":0})", false},
        {"day a number", R"({"reached":{},"sent":[],"captured":0,"summarisedOn":7})", false},
        {"top level array", "[]", false},
        {"truncated", R"({"reached":{},"sent":[],"capt)", false},
        {"empty", "", false},
    };
}
