// Each case changes one field of a good feed (or writes the document outright where the JSON itself is
// the point), so a rejection can only come from the rule the case names.
#include "tests/core/update/FeedCases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString signatureText(int bytes)
{
    return QString::fromLatin1(QByteArray(bytes, '\x5a').toBase64());
}

QJsonObject goodFeed()
{
    return QJsonObject{
        {u"version"_s, u"1.4.0"_s},
        {u"build"_s, 57},
        {u"minimumSystemVersion"_s, u"2.31"_s},
        {u"url"_s, u"https://updates.vireko.example/Vireko-57.zip"_s},
        {u"sha256"_s, QString(64, u'a')},
        {u"signature"_s, signatureText(64)},
        {u"changelogURL"_s, u"https://vireko.example/changelog"_s},
        {u"releases"_s,
         QJsonArray{QJsonObject{
             {u"version"_s, u"1.4.0"_s}, {u"build"_s, 57}, {u"notes"_s, QJsonArray{u"Faster"_s}}}}},
    };
}

QByteArray with(const std::function<void(QJsonObject&)>& change)
{
    QJsonObject feed = goodFeed();
    change(feed);
    return QJsonDocument(feed).toJson(QJsonDocument::Compact);
}

QByteArray withField(const QString& key, const QJsonValue& value)
{
    return with([&](QJsonObject& feed) { feed.insert(key, value); });
}

QByteArray without(const QString& key)
{
    return with([&](QJsonObject& feed) { feed.remove(key); });
}

QByteArray withRelease(const QJsonValue& release)
{
    return withField(u"releases"_s, QJsonArray{release});
}

QJsonObject release(const QJsonValue& build)
{
    return QJsonObject{{u"version"_s, u"1.0"_s}, {u"build"_s, build}, {u"notes"_s, QJsonArray{u"n"_s}}};
}

QByteArray withGroup(const QJsonValue& group)
{
    QJsonObject entry = release(3);
    entry.insert(u"groups"_s, QJsonArray{group});
    return withRelease(entry);
}

}  // namespace

QByteArray goodFeedDocument()
{
    return with([](QJsonObject&) {});
}

QList<FeedCase> feedCases()
{
    const QByteArray good = goodFeedDocument();
    return {
        {"good", good, false, true},
        {"unknown keys ignored", withField(u"extra"_s, QJsonObject{{u"x"_s, 1}}), false, true},
        {"not JSON", "{\"version\":", false, false},
        {"top level array", "[" + good + "]", false, false},
        {"garbage after the object", good + "x", false, false},
        {"empty document", "", false, false},

        {"missing version", without(u"version"_s), false, false},
        {"missing build", without(u"build"_s), false, false},
        {"missing minimum", without(u"minimumSystemVersion"_s), false, false},
        {"missing url", without(u"url"_s), false, false},
        {"missing sha256", without(u"sha256"_s), false, false},
        {"missing signature", without(u"signature"_s), false, false},
        {"null signature", withField(u"signature"_s, QJsonValue::Null), false, false},
        {"missing changelog", without(u"changelogURL"_s), false, true},
        {"null changelog", withField(u"changelogURL"_s, QJsonValue::Null), false, true},
        {"missing releases", without(u"releases"_s), false, true},
        {"empty releases", withField(u"releases"_s, QJsonArray{}), false, true},
        {"releases not an array", withField(u"releases"_s, QJsonObject{}), false, false},

        {"version empty", withField(u"version"_s, u""_s), false, false},
        {"version one blank", withField(u"version"_s, u" "_s), false, true},
        {"version a number", withField(u"version"_s, 14), false, false},

        {"build 0", withField(u"build"_s, 0), false, false},
        {"build negative", withField(u"build"_s, -3), false, false},
        {"build as text", withField(u"build"_s, u"57"_s), false, false},
        {"build with a fraction", withField(u"build"_s, 57.5), false, false},
        {"build true", withField(u"build"_s, true), false, false},

        {"minimum one part", withField(u"minimumSystemVersion"_s, u"14"_s), false, true},
        {"minimum three parts", withField(u"minimumSystemVersion"_s, u"14.2.1"_s), false, true},
        {"minimum four parts", withField(u"minimumSystemVersion"_s, u"14.0.0.1"_s), false, false},
        {"minimum empty", withField(u"minimumSystemVersion"_s, u""_s), false, false},
        {"minimum trailing dot", withField(u"minimumSystemVersion"_s, u"14."_s), false, false},
        {"minimum leading dot", withField(u"minimumSystemVersion"_s, u".14"_s), false, false},
        {"minimum two dots", withField(u"minimumSystemVersion"_s, u"14..1"_s), false, false},
        {"minimum letter prefix", withField(u"minimumSystemVersion"_s, u"v14"_s), false, false},
        {"minimum negative", withField(u"minimumSystemVersion"_s, u"-1"_s), false, false},
        {"minimum blank inside", withField(u"minimumSystemVersion"_s, u"14. 2"_s), false, false},
        {"minimum other digits", withField(u"minimumSystemVersion"_s, u"\u0661\u0664"_s), false, false},
        {"minimum overflow", withField(u"minimumSystemVersion"_s, u"99999999999999999999"_s), false, false},

        {"url blanks around", withField(u"url"_s, u" \t https://updates.vireko.example/a.zip \n"_s), false,
         true},
        {"url http elsewhere", withField(u"url"_s, u"http://updates.vireko.example/a.zip"_s), true, false},
        {"url http localhost, flag off", withField(u"url"_s, u"http://localhost:8080/a.zip"_s), false, false},
        {"url http localhost", withField(u"url"_s, u"http://localhost:8080/a.zip"_s), true, true},
        {"url http 127.0.0.1", withField(u"url"_s, u"http://127.0.0.1:8080/a.zip"_s), true, true},
        {"url http ::1", withField(u"url"_s, u"http://[::1]:8080/a.zip"_s), true, true},
        {"url https localhost, flag off", withField(u"url"_s, u"https://localhost/a.zip"_s), false, true},
        {"url without host", withField(u"url"_s, u"https:///a.zip"_s), false, false},
        {"url without scheme", withField(u"url"_s, u"updates.vireko.example/a.zip"_s), false, false},
        {"url upper-case scheme", withField(u"url"_s, u"HTTPS://updates.vireko.example/a.zip"_s), false,
         false},
        {"url file scheme", withField(u"url"_s, u"file:///tmp/a.zip"_s), true, false},
        {"url blank inside", withField(u"url"_s, u"https://updates.vireko.example/a b.zip"_s), false, false},
        {"url blank", withField(u"url"_s, u"  "_s), false, false},

        {"sha256 upper case", withField(u"sha256"_s, QString(64, u'F')), false, true},
        {"sha256 63 digits", withField(u"sha256"_s, QString(63, u'a')), false, false},
        {"sha256 65 digits", withField(u"sha256"_s, QString(65, u'a')), false, false},
        {"sha256 not a digit", withField(u"sha256"_s, QString(63, u'a') + u'g'), false, false},
        {"sha256 full-width digit", withField(u"sha256"_s, QString(63, u'a') + QChar(0xFF10)), false, false},

        {"signature 63 bytes", withField(u"signature"_s, signatureText(63)), false, false},
        {"signature 65 bytes", withField(u"signature"_s, signatureText(65)), false, false},
        {"signature line break", withField(u"signature"_s, signatureText(64).insert(40, u'\n')), false,
         false},
        {"signature blank after", withField(u"signature"_s, signatureText(64) + u' '), false, false},
        {"signature unpadded", withField(u"signature"_s, signatureText(64).chopped(2)), false, false},
        {"signature trailing text", withField(u"signature"_s, signatureText(64) + u"AA"_s), false, false},
        {"signature url alphabet",
         withField(u"signature"_s,
                   QString::fromLatin1(QByteArray(64, '\xfb').toBase64(QByteArray::Base64UrlEncoding))),
         false, false},

        {"changelog http", withField(u"changelogURL"_s, u"http://vireko.example/changelog"_s), false, true},
        {"changelog a number", withField(u"changelogURL"_s, 3), false, false},

        {"release without build", withRelease(QJsonObject{{u"version"_s, u"1"_s}}), false, false},
        {"release build as text", withRelease(release(u"3"_s)), false, false},
        {"release without version", withRelease(QJsonObject{{u"build"_s, 3}}), false, false},
        {"release not an object", withRelease(u"1.0"_s), false, false},
        {"release notes hold a number",
         withRelease(
             QJsonObject{{u"version"_s, u"1"_s}, {u"build"_s, 3}, {u"notes"_s, QJsonArray{u"a"_s, 1}}}),
         false, false},
        {"release date a number",
         withRelease(QJsonObject{{u"version"_s, u"1"_s}, {u"build"_s, 3}, {u"date"_s, 1}}), false, false},
        {"release dropped by its rules", withRelease(release(0)), false, true},
        {"group not an object", withGroup(u"x"_s), false, false},
        {"group label a number", withGroup(QJsonObject{{u"label"_s, 1}}), false, false},
        {"group notes not an array", withGroup(QJsonObject{{u"notes"_s, u"x"_s}}), false, false},
        {"group empty", withGroup(QJsonObject{}), false, true},
    };
}
