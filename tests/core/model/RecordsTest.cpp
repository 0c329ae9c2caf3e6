// Items, versions, kinds and sources: lookups, derived properties and the strict JSON forms.
#include "core/model/ShelfItem.h"
#include "tests/core/model/RecordsCases.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

ShelfItem sampleItem()
{
    ShelfItem item;
    item.id = u"abc"_s;
    item.kind = ShelfItemKind::image;
    item.fileURL = QUrl::fromLocalFile(u"/store/items/abc.png"_s);
    item.title = u"chart.png"_s;
    item.sessionID = u"s1"_s;
    item.sourceKinds = {Source::scratchpad, Source::transcript};
    item.createdAt = Date(700000000.123456789);
    item.width = 640;
    item.height = 480;
    item.versions = QList<ItemVersion>{
        {QUrl::fromLocalFile(u"/store/items/v1.png"_s), Date(699999999.5), u"p1"_s, 10, 20}};
    return item;
}

}  // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindForExtension_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("expected");
        QTest::newRow("PNG") << u"PNG"_s << QStringList{} << u"image"_s;
        QTest::newRow("SVG") << u"SVG"_s << QStringList{} << u"image"_s;
        QTest::newRow("JPEG") << u"JPEG"_s << QStringList{} << u"image"_s;
        QTest::newRow("tiff") << u"tiff"_s << QStringList{} << QString();
        QTest::newRow("empty") << QString() << QStringList{} << QString();
        QTest::newRow("key") << u"key"_s << QStringList{} << u"document"_s;
        QTest::newRow("webm") << u"webm"_s << QStringList{} << u"video"_s;
        QTest::newRow("png in extra") << u"png"_s << QStringList{u"png"_s} << u"image"_s;
        QTest::newRow("log extra") << u"log"_s << QStringList{u"log"_s} << u"file"_s;
        QTest::newRow("LOG extra") << u"LOG"_s << QStringList{u"log"_s} << u"file"_s;
        QTest::newRow("upper extra matches nothing") << u"log"_s << QStringList{u"LOG"_s} << QString();
        QTest::newRow("upper extra, upper ext") << u"LOG"_s << QStringList{u"LOG"_s} << QString();
    }
    void kindForExtension()
    {
        QFETCH(QString, ext);
        QFETCH(QStringList, extra);
        QFETCH(QString, expected);
        const auto kind = forExtension(ext, QSet<QString>(extra.begin(), extra.end()));
        QCOMPARE(kind ? rawValue(*kind) : QString(), expected);
    }

    // The texts stored in the index, pinned: renaming a case must not change what older files hold.
    void storedRawValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        const std::pair<ShelfItemKind, const char*> kinds[] = {
            {ShelfItemKind::image, "image"}, {ShelfItemKind::html, "html"},
            {ShelfItemKind::pdf, "pdf"},     {ShelfItemKind::document, "document"},
            {ShelfItemKind::video, "video"}, {ShelfItemKind::audio, "audio"},
            {ShelfItemKind::artifact, "artifact"}, {ShelfItemKind::file, "file"}};
        for (const auto& [kind, text] : kinds)
            QTest::newRow(text) << rawValue(kind) << QString::fromLatin1(text);
        const std::pair<Source, const char*> sources[] = {{Source::scratchpad, "scratchpad"},
                                                          {Source::transcript, "transcript"},
                                                          {Source::chrome, "chrome"},
                                                          {Source::folder, "folder"}};
        for (const auto& [source, text] : sources)
            QTest::newRow(text) << rawValue(source) << QString::fromLatin1(text);
    }

    void storedRawValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QCOMPARE(stored, text);
    }

    void rawValuesAndDefaults()
    {
        QCOMPARE(shownByDefault().size(), size_t(7));
        QVERIFY(!shownByDefault().contains(ShelfItemKind::file));
        QVERIFY(!shelfItemKindFromRaw(u"Image"_s));
        for (ShelfItemKind k : allShelfItemKinds)
            QCOMPARE(shelfItemKindFromRaw(rawValue(k)), k);
        for (Source s : allSources)
            QCOMPARE(sourceFromRaw(rawValue(s)), s);
        QVERIFY(!sourceFromRaw(u"Folder"_s));
        QVERIFY(!sourceFromRaw(u"web"_s));
    }

    void derivedProperties()
    {
        ShelfItem remote;
        remote.kind = ShelfItemKind::artifact;
        QVERIFY(remote.allVersions().isEmpty());
        QCOMPARE(remote.versionCount(), 1);
        QVERIFY(remote.isUnread());

        ShelfItem item = sampleItem();
        item.versions->append({QUrl::fromLocalFile(u"/store/items/v2.png"_s), Date(1), std::nullopt, {}, {}});
        const auto all = item.allVersions();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0], item.versions->at(0));
        QCOMPARE(all[1], item.versions->at(1));
        QCOMPARE(all[2], *item.current());
        QCOMPARE(item.versionCount(), 3);

        ShelfItem seen = item;
        seen.seenAt = Date(5);
        QVERIFY(seen != item);
    }

    void jsonRoundTrip()
    {
        ShelfItem item = sampleItem();
        item.seenAt = Date(700000001.000001);
        const auto object = item.toJson();
        QVERIFY(object);
        const QByteArray text = QJsonDocument(*object).toJson(QJsonDocument::Compact);
        const auto back = ShelfItem::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(*back, item);
        QCOMPARE(back->createdAt.seconds, item.createdAt.seconds);  // exact, not rounded

        ShelfItem unread = sampleItem();
        QVERIFY(!unread.toJson()->contains(u"seenAt"_s));
        QVERIFY(!unread.toJson()->contains(u"remoteURL"_s));
    }

    void dateRoundTrip_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("fraction") << 788918400.123456789;
        QTest::newRow("negative") << -12345.678;
        QTest::newRow("tiny") << 5e-324;
        QTest::newRow("third") << 1.0 / 3.0;
        QTest::newRow("large") << 1e15 + 0.5;
    }
    void dateRoundTrip()
    {
        QFETCH(double, seconds);
        ItemVersion v{QUrl::fromLocalFile(u"/x"_s), Date(seconds), {}, {}, {}};
        const QByteArray text = QJsonDocument(*v.toJson()).toJson(QJsonDocument::Compact);
        const auto back = ItemVersion::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(back->createdAt.seconds, seconds);
    }

    void nonFiniteDateIsNotWritten()
    {
        ShelfItem item = sampleItem();
        item.createdAt = Date(std::numeric_limits<double>::infinity());
        QVERIFY(!item.toJson());
        item = sampleItem();
        (*item.versions)[0].createdAt = Date(std::nan(""));
        QVERIFY(!item.toJson());
    }

    void itemJsonVariants_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        for (const auto& row : itemJsonCases())
            QTest::newRow(row.name) << row.json << row.reads;
    }
    void itemJsonVariants()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        QCOMPARE(ShelfItem::fromJson(value).has_value(), reads);
    }

    void readFieldsAsStored()
    {
        const auto item = ShelfItem::fromJson(parse(
            R"({"id":"a","kind":"image","title":"t","sessionID":"s","sourceKinds":["chrome","chrome","folder"],"createdAt":1,"seenAt":null,"width":9007199254740993})"));
        QVERIFY(item);
        QCOMPARE(item->sourceKinds, (SourceSet{Source::chrome, Source::folder}));
        QVERIFY(item->isUnread());
        QVERIFY(!item->versions);
        QCOMPARE(*item->width, qint64(9007199254740993));
    }
};

VIREKO_TEST(RecordsTest)
#include "RecordsTest.moc"
