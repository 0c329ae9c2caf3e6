// The compare viewer's model: loading newest first with a placeholder, updates that keep decoded images,
// cancelled and stale decodes dropped, and the entries made from a shelf item.
#include "core/compare/CompareState.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Holds every request until the test finishes it, so order and timing are the test's to choose.
class HeldDecoder : public CompareDecoder {
public:
    struct Request {
        QUrl file;
        double maxPixel;
        Done done;
    };
    void decode(const QUrl& file, double maxPixel, Done done) override
    {
        requests.append({file, maxPixel, std::move(done)});
    }
    QStringList files() const
    {
        QStringList names;
        for (const auto& r : requests)
            names.append(r.file.fileName());
        return names;
    }
    // Finishes the oldest open request with a picture of the given width.
    void finish(qint64 width = 4, std::optional<Size> pixels = Size{400, 300})
    {
        Request r = requests.takeFirst();
        finished.append(r.file.fileName());
        r.done({picture(width), pixels});
    }
    void fail()
    {
        Request r = requests.takeFirst();
        finished.append(r.file.fileName());
        r.done({});
    }
    static CompareImage picture(qint64 width)
    {
        return CompareImage{width, 1, QByteArray(int(width) * 4, '\x7f')};
    }
    QList<Request> requests;
    QStringList finished;
};

CompareEntry entry(int id, const QString& name, std::optional<Size> pixels = std::nullopt)
{
    return CompareEntry{id, QUrl::fromLocalFile(u"/v/"_s + name), Date(1000.0 + id), std::nullopt, pixels};
}

QList<CompareEntry> entries(std::initializer_list<const char*> names)
{
    QList<CompareEntry> list;
    for (const char* name : names)
        list.append(entry(int(list.size()), QString::fromUtf8(name)));
    return list;
}

const CompareImage placeholder{1, 1, QByteArray(4, '\x01')};

}  // namespace

class CompareStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadShowsNewestWithPlaceholderAndDecodesNewestFirst()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png", "c.png"}), placeholder, 1200);
        QCOMPARE(state.index(), 2);
        QCOMPARE(state.images().keys(), QList<int>{2});
        QCOMPARE(state.images().value(2), placeholder);
        QCOMPARE(state.placeholderURL(), std::optional(QUrl::fromLocalFile(u"/v/c.png"_s)));
        QVERIFY(state.isLoading());

        // One decode at a time, newest first, each at the viewer's size.
        QCOMPARE(decoder.files(), QStringList{u"c.png"_s});
        QCOMPARE(decoder.requests.first().maxPixel, 1200.0);
        decoder.finish(8);
        QCOMPARE(state.images().value(2).width, 8);
        QVERIFY(!state.placeholderURL());
        decoder.finish();
        decoder.finish();
        QCOMPARE(decoder.finished, (QStringList{u"c.png"_s, u"b.png"_s, u"a.png"_s}));
        QCOMPARE(state.images().size(), 3);
        QVERIFY(!state.isLoading());
        // Decoded sizes are written back to entries that had none.
        QCOMPARE(state.entries().at(0).pixels, std::optional(Size{400, 300}));
    }

    void loadWithoutPlaceholderStartsEmpty()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png"}), std::nullopt, 800);
        QVERIFY(state.images().isEmpty());
        QVERIFY(!state.placeholderURL());
        QCOMPARE(decoder.files(), QStringList{u"b.png"_s});
    }

    void knownPixelsAreKept()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load({entry(0, u"a.png"_s, Size{10, 20}), entry(1, u"b.png"_s)}, std::nullopt, 800);
        decoder.finish(4, Size{50, 60});
        decoder.finish(4, Size{50, 60});
        QCOMPARE(state.entries().at(0).pixels, std::optional(Size{10, 20}));
        QCOMPARE(state.entries().at(1).pixels, std::optional(Size{50, 60}));
    }

    void stepAndShowPublishOnlyChanges()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png", "c.png"}), std::nullopt, 800);
        QSignalSpy spy(&state, &CompareState::changed);
        state.step(+1);  // already the newest
        state.show(-1);
        state.show(3);
        state.show(2);
        QCOMPARE(spy.count(), 0);
        state.step(-1);
        QCOMPARE(state.index(), 1);
        state.show(0);
        QCOMPARE(state.index(), 0);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!state.hasEarlier());
    }

    void updateWithSameEntriesChangesOnlyTheTitle()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png"}), std::nullopt, 800);
        QSignalSpy spy(&state, &CompareState::changed);
        state.update(u"New"_s, entries({"a.png", "b.png"}));
        QCOMPARE(state.title(), u"New"_s);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), int(CompareState::titleField));
        // An empty list is ignored, title included.
        state.update(u"Gone"_s, {});
        QCOMPARE(state.title(), u"New"_s);
    }

    void updateThatAppendsFollowsTheNewestAndDecodesOnlyTheNewFile()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png"}), std::nullopt, 800);
        decoder.finish();
        decoder.finish();
        state.update(u"T"_s, entries({"a.png", "b.png", "c.png"}));
        QCOMPARE(state.index(), 2);
        QCOMPARE(state.images().keys(), (QList<int>{0, 1}));
        QCOMPARE(decoder.files(), QStringList{u"c.png"_s});
        // Pixels recorded for a file move with it.
        QCOMPARE(state.entries().at(1).pixels, std::optional(Size{400, 300}));
    }

    void updateKeepsAnOlderShownVersionOrFallsBackToTheOldest()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png", "c.png"}), std::nullopt, 800);
        state.show(1);
        // A version dropped at the front moves b to position 0, and its image with it.
        decoder.finish();  // c
        decoder.finish();  // b
        state.update(u"T"_s, entries({"b.png", "c.png", "d.png"}));
        QCOMPARE(state.index(), 0);
        QCOMPARE(state.images().keys(), (QList<int>{0, 1}));
        state.show(1);
        state.update(u"T"_s, entries({"x.png", "y.png"}));
        QCOMPARE(state.index(), 0);
        QVERIFY(state.images().isEmpty());
    }

    void decodeOfAMovedEntryIsDroppedAndLoadingGoesOn()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png"}), std::nullopt, 800);
        // While b decodes, the update starts a new load; the old request is stale.
        state.update(u"T"_s, entries({"a.png", "c.png"}));
        QCOMPARE(decoder.files(), (QStringList{u"b.png"_s, u"c.png"_s}));
        decoder.finish();  // b, of the cancelled load
        QVERIFY(state.images().isEmpty());
        decoder.finish();  // c
        QCOMPARE(state.images().keys(), QList<int>{1});
        QCOMPARE(decoder.files(), QStringList{u"a.png"_s});
    }

    void decodeAfterCancelIsDropped()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png"}), placeholder, 800);
        state.cancelLoading();
        decoder.finish(9);
        QCOMPARE(state.images().value(1), placeholder);
        QVERIFY(decoder.requests.isEmpty());
        state.load(entries({"a.png", "b.png"}), std::nullopt, 800);
        state.clear();
        decoder.finish();
        QVERIFY(state.images().isEmpty());
        QVERIFY(state.entries().isEmpty());
    }

    void failedDecodeLeavesTheEntryForTheNextLoad()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png"}), std::nullopt, 800);
        decoder.fail();
        decoder.finish();
        QCOMPARE(state.images().keys(), QList<int>{0});
        state.loadImages();
        QCOMPARE(decoder.files(), QStringList{u"b.png"_s});
    }

    void pendingPlaceholderIsDecodedAfterItMoved()
    {
        HeldDecoder decoder;
        CompareState state(&decoder);
        state.load(entries({"a.png", "b.png"}), placeholder, 800);
        state.update(u"T"_s, entries({"b.png", "c.png"}));
        // b still shows the thumbnail, so it is decoded again along with the new file.
        QCOMPARE(decoder.requests.size(), 2);
        QCOMPARE(decoder.requests.at(1).file.fileName(), u"c.png"_s);
        decoder.requests.removeFirst();
        decoder.finish();  // c
        QCOMPARE(decoder.files(), QStringList{u"b.png"_s});
        decoder.finish(5);
        QCOMPARE(state.images().value(0).width, 5);
        QVERIFY(!state.placeholderURL());
    }

    void entriesFromAnItem()
    {
        ShelfItem item;
        item.fileURL = QUrl::fromLocalFile(u"/s/items/x~2.png"_s);
        item.createdAt = Date(30);
        item.promptID = u"p2"_s;
        item.width = 1600;
        item.height = 1200;
        item.versions = QList<ItemVersion>{
            {QUrl::fromLocalFile(u"/s/items/x.png"_s), Date(10), u"p1"_s, 800, std::nullopt},
            {QUrl::fromLocalFile(u"/s/items/x~1.png"_s), Date(20), u"unknown"_s, 800, 600},
        };
        const auto texts = [](const QString& id) -> std::optional<QString> {
            if (id == u"p1") return u"\n\n\t Make it blue  \nand bigger"_s;
            if (id == u"p2") return u"   "_s;
            return std::nullopt;
        };
        const QList<CompareEntry> list = compareEntries(item, texts);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).id, 0);
        QCOMPARE(list.at(2).id, 2);
        QCOMPARE(list.at(0).prompt, std::optional(u"Make it blue"_s));
        QVERIFY(!list.at(1).prompt);
        QVERIFY(!list.at(2).prompt);
        QVERIFY(!list.at(0).pixels);
        QCOMPARE(list.at(1).pixels, std::optional(Size{800, 600}));
        QCOMPARE(list.at(2).url, *item.fileURL);
        QCOMPARE(list.at(2).date, Date(30));
    }
};

VIREKO_TEST(CompareStateTest)
#include "CompareStateTest.moc"
