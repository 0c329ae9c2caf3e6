// The item filter's verdicts and their reasons, the ignore globs and the folder-containment rule.
#include "core/engine/ItemFilter.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr Date cutoff(700000000.0);

// An image that passes every check, changed row by row.
FilterInput acceptedImage()
{
    FilterInput input;
    input.kind = ShelfItemKind::image;
    input.fileExtension = u"png"_s;
    input.byteCount = 4096;
    input.pixelWidth = 640;
    input.pixelHeight = 480;
    input.sourcePath = u"/tmp/claude-0/app/s1/scratchpad/chart.png"_s;
    input.source = Source::scratchpad;
    input.projectFolder = u"/work/app"_s;
    input.createdAt = cutoff + 10.0;
    return input;
}

ItemFilter defaultFilter()
{
    return ItemFilter({u"*/node_modules/*"_s, u"*.PNG"_s}, cutoff, shownByDefault(), {u"log"_s}, true);
}

using Change = std::function<void(FilterInput&, ItemFilter&)>;

}  // namespace

Q_DECLARE_METATYPE(Change)

class ItemFilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void accepts_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("reason");  // empty: accepted

        QTest::newRow("accepted image") << Change([](FilterInput&, ItemFilter&) {}) << QString();
        QTest::newRow("no kind") << Change([](FilterInput& in, ItemFilter&) { in.kind.reset(); })
                                 << u"not a file type the shelf shows"_s;
        QTest::newRow("kind off") << Change([](FilterInput& in, ItemFilter& f) {
            f.kinds.erase(ShelfItemKind::video);
            in.kind = ShelfItemKind::video;
            in.fileExtension = u"mp4"_s;
        }) << u"video is turned off in Settings"_s;
        QTest::newRow("kind file, images only") << Change([](FilterInput& in, ItemFilter& f) {
            in.kind = ShelfItemKind::file;
            in.fileExtension = u"log"_s;
            f.kinds = {ShelfItemKind::image};
        }) << QString();
        QTest::newRow("kind file, no extra extension") << Change([](FilterInput& in, ItemFilter& f) {
            // The filter does not read the extra extensions: the kind decides.
            in.kind = ShelfItemKind::file;
            in.fileExtension = u"log"_s;
            f.extraExtensions.clear();
        }) << QString();
        QTest::newRow("retention exactly at cutoff")
            << Change([](FilterInput& in, ItemFilter&) { in.createdAt = cutoff; }) << QString();
        QTest::newRow("retention just before cutoff")
            << Change([](FilterInput& in, ItemFilter&) { in.createdAt = cutoff - 0.001; })
            << u"older than retention"_s;
        QTest::newRow("no retention limit") << Change([](FilterInput& in, ItemFilter& f) {
            f.oldest.reset();
            in.createdAt = Date(0);
        }) << QString();
        QTest::newRow("node_modules glob") << Change([](FilterInput& in, ItemFilter&) {
            in.sourcePath = u"/work/web/node_modules/pkg/logo.png"_s;
        }) << u"matches VIREKO_IGNORE_GLOBS */node_modules/*"_s;
        QTest::newRow("glob is case-sensitive")
            << Change([](FilterInput& in, ItemFilter&) { in.sourcePath = u"/work/x/shot.png"_s; })
            << QString();
        QTest::newRow("glob star crosses slashes")
            << Change([](FilterInput& in, ItemFilter&) { in.sourcePath = u"/work/x/deep/SHOT.PNG"_s; })
            << u"matches VIREKO_IGNORE_GLOBS *.PNG"_s;
        QTest::newRow("glob without a path") << Change([](FilterInput& in, ItemFilter&) {
            in.sourcePath.reset();
            in.fileExtension = u"PNG"_s;
        }) << QString();
        QTest::newRow("first matching glob named")
            << Change([](FilterInput& in, ItemFilter&) { in.sourcePath = u"/w/node_modules/A.PNG"_s; })
            << u"matches VIREKO_IGNORE_GLOBS */node_modules/*"_s;
        QTest::newRow("project folder with trailing slash") << Change([](FilterInput& in, ItemFilter&) {
            in.projectFolder = u"/work/app/"_s;
            in.sourcePath = u"/work/app/out.png"_s;
        }) << u"inside the session's project folder"_s;
        QTest::newRow("sibling folder sharing a prefix") << Change([](FilterInput& in, ItemFilter&) {
            in.projectFolder = u"/work/app/"_s;
            in.sourcePath = u"/work/apple/x.png"_s;
        }) << QString();
        QTest::newRow("watched folder inside the project") << Change([](FilterInput& in, ItemFilter&) {
            in.projectFolder = u"/work/app/"_s;
            in.sourcePath = u"/work/app/out.png"_s;
            in.source = Source::folder;
        }) << QString();
        QTest::newRow("no source counts as not a folder") << Change([](FilterInput& in, ItemFilter&) {
            in.projectFolder = u"/work/app"_s;
            in.sourcePath = u"/work/app/out.png"_s;
            in.source.reset();
        }) << u"inside the session's project folder"_s;
        QTest::newRow("project rule off") << Change([](FilterInput& in, ItemFilter& f) {
            in.sourcePath = u"/work/app/out.png"_s;
            f.outsideProjectOnly = false;
        }) << QString();
        QTest::newRow("artifact of 0 bytes") << Change([](FilterInput& in, ItemFilter&) {
            in.kind = ShelfItemKind::artifact;
            in.fileExtension.clear();
            in.byteCount = 0;
            in.pixelWidth.reset();
            in.pixelHeight.reset();
        }) << QString();
        QTest::newRow("511 bytes") << Change([](FilterInput& in, ItemFilter&) { in.byteCount = 511; })
                                   << u"under 512 bytes"_s;
        QTest::newRow("512 bytes") << Change([](FilterInput& in, ItemFilter&) { in.byteCount = 512; })
                                   << QString();
        QTest::newRow("pdf of 511 bytes") << Change([](FilterInput& in, ItemFilter&) {
            in.kind = ShelfItemKind::pdf;
            in.byteCount = 511;
        }) << u"under 512 bytes"_s;
        QTest::newRow("changed minimum bytes") << Change([](FilterInput& in, ItemFilter& f) {
            f.minBytes = 1024;
            in.byteCount = 1000;
        }) << u"under 1024 bytes"_s;
        QTest::newRow("svg of 100 bytes") << Change([](FilterInput& in, ItemFilter&) {
            in.fileExtension = u"svg"_s;
            in.byteCount = 100;
        }) << u"under 512 bytes"_s;
        QTest::newRow("svg without a size") << Change([](FilterInput& in, ItemFilter&) {
            in.fileExtension = u"SVG"_s;
            in.pixelWidth.reset();
            in.pixelHeight.reset();
        }) << QString();
        QTest::newRow("unreadable size")
            << Change([](FilterInput& in, ItemFilter&) { in.pixelHeight.reset(); }) << u"unreadable image"_s;
        QTest::newRow("32 by 31 px") << Change([](FilterInput& in, ItemFilter&) {
            in.pixelWidth = 32;
            in.pixelHeight = 31;
        }) << u"smaller than 32 px"_s;
        QTest::newRow("31 by 32 px") << Change([](FilterInput& in, ItemFilter&) {
            in.pixelWidth = 31;
            in.pixelHeight = 32;
        }) << u"smaller than 32 px"_s;
        QTest::newRow("32 by 32 px") << Change([](FilterInput& in, ItemFilter&) {
            in.pixelWidth = 32;
            in.pixelHeight = 32;
        }) << QString();
        QTest::newRow("document without a size") << Change([](FilterInput& in, ItemFilter&) {
            in.kind = ShelfItemKind::document;
            in.pixelWidth.reset();
            in.pixelHeight.reset();
        }) << QString();
    }

    void accepts()
    {
        QFETCH(Change, change);
        QFETCH(QString, reason);
        FilterInput input = acceptedImage();
        ItemFilter filter = defaultFilter();
        change(input, filter);
        const Verdict expected = reason.isEmpty() ? Verdict::accept() : Verdict::reject(reason);
        const Verdict verdict = filter.accepts(input);
        QCOMPARE(verdict.reason().value_or(u"accepted"_s), expected.reason().value_or(u"accepted"_s));
        QVERIFY(verdict == expected);
    }

    void verdictEquality()
    {
        QVERIFY(Verdict::accept() == Verdict::accept());
        QVERIFY(Verdict::reject(u"a"_s) == Verdict::reject(u"a"_s));
        QVERIFY(!(Verdict::reject(u"a"_s) == Verdict::reject(u"b"_s)));
        QVERIFY(!(Verdict::reject(QString()) == Verdict::accept()));
    }

    void globs_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unset") << QString() << false << QStringList();
        QTest::newRow("blank") << u" \t "_s << true << QStringList();
        QTest::newRow("blanks and an empty piece")
            << u" *.tmp , ,, *.log "_s << true << QStringList{u"*.tmp"_s, u"*.log"_s};
        QTest::newRow("order kept") << u"b*,a*"_s << true << QStringList{u"b*"_s, u"a*"_s};
        QTest::newRow("inner blanks kept") << u"my file*"_s << true << QStringList{u"my file*"_s};
    }

    void globs()
    {
        QFETCH(QString, value);
        QFETCH(bool, set);
        QFETCH(QStringList, expected);
        Env::Environment env;
        if (set) env.insert(u"VIREKO_IGNORE_GLOBS"_s, value);
        QCOMPARE(ItemFilter::globs(env), expected);
    }

    void isInside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("below") << u"/a/b/c.png"_s << u"/a/b"_s << true;
        QTest::newRow("the folder itself") << u"/a/b"_s << u"/a/b"_s << true;
        QTest::newRow("the folder itself, trailing slash") << u"/a/b"_s << u"/a/b/"_s << true;
        QTest::newRow("shared prefix") << u"/a/bc"_s << u"/a/b"_s << false;
        QTest::newRow("root contains nothing") << u"/a"_s << u"/"_s << false;
        QTest::newRow("root, itself") << u"/"_s << u"/"_s << false;
        QTest::newRow("empty folder") << u"/a"_s << QString() << false;
        QTest::newRow("one character") << u"a/b"_s << u"a"_s << false;
        QTest::newRow("two characters") << u"/a/b"_s << u"/a"_s << true;
        QTest::newRow("case differs") << u"/A/b"_s << u"/a"_s << false;
        QTest::newRow("only one slash removed") << u"/a/b"_s << u"/a//"_s << false;
    }

    void isInside()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(ItemFilter::isInside(path, folder), inside);
    }
};

VIREKO_TEST(ItemFilterTest)
#include "ItemFilterTest.moc"
