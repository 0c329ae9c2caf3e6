// Untrusted SVGs lose every reference out of the document and keep everything they draw themselves.
#include "core/preview/SvgSanitizer.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// Feeds SVG documents to sanitizeSvg and searches the result as plain text. Rows from
// references_data reach references() through Qt's naming rule: strings in gone must be absent from
// the output, strings in kept must be present. A separate case covers input that does not parse,
// where the result is nullopt.
class SvgSanitizerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void references_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        // Binds the xlink prefix as well, since a row using xlink:href would otherwise not be
        // namespace well-formed. Rows add their content and the closing tag.
        const QByteArray head =
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>";
        QTest::newRow("image of a local file")
            << head +
                   "<image href='/etc/secret.png' width='10' height='10'/><rect width='5' height='5'/></svg>"
            << QStringList{"/etc/secret.png", "<image"} << QStringList{"<rect"};
        QTest::newRow("xlink image of the network")
            << head + "<image xlink:href='https://evil.example/p.png'/><circle r='3'/></svg>"
            << QStringList{"evil.example"} << QStringList{"<circle"};
        QTest::newRow("embedded data image stays")
            << head + "<image href='data:image/png;base64,AAAA'/></svg>" << QStringList{}
            << QStringList{"data:image/png;base64,AAAA"};
        // A bare fragment such as #b points into the same document, so one of the two use elements
        // keeps its reference.
        QTest::newRow("use of another file") << head + "<use href='other.svg#a'/><use href='#b'/></svg>"
                                             << QStringList{"other.svg"} << QStringList{"#b"};
        QTest::newRow("script and foreign content")
            << head +
                   "<script>alert(1)</script><foreignObject><p>x</p></foreignObject><g onload='x()'/></svg>"
            << QStringList{"alert", "<p", "onload"} << QStringList{"<g"};
        // Covers a style element, a style attribute and a fill attribute. Keeping "rect{fill:"
        // means the sheet is edited, not dropped whole.
        QTest::newRow("style urls") << head +
                                           "<style>@import 'x.css'; rect{fill:url(/tmp/p.svg#f)}</style>"
                                           "<rect style='fill:url(file:///a)' fill='url(#grad)'/></svg>"
                                    << QStringList{"x.css", "/tmp/p.svg", "file:///a"}
                                    << QStringList{"url(#grad)", "rect{fill:"};
        // The doctype has to stand before the root element, so head is appended here instead of
        // coming first.
        QTest::newRow("doctype with an external entity")
            << "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>" + head +
                   "<text>hi</text></svg>"
            << QStringList{"passwd", "ENTITY"} << QStringList{"<text>hi</text>"};
    }
    void references()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        const std::optional<QByteArray> clean = sanitizeSvg(svg);
        // QVERIFY leaves the slot on failure, so an empty result is not dereferenced below.
        QVERIFY(clean.has_value());
        const QString text = QString::fromUtf8(*clean);
        for (const QString& g : gone)
            QVERIFY2(!text.contains(g), qPrintable(text));
        for (const QString& k : kept)
            QVERIFY2(text.contains(k), qPrintable(text));
        // The input uses single quotes and this expects double ones: the document is written anew,
        // so expected strings must not depend on the quotes of the input.
        QVERIFY(text.contains("xmlns=\"http://www.w3.org/2000/svg\""));
    }

    void brokenXmlIsRefused()
    {
        // The g element is still open when svg closes, and that gives nullopt, not a repaired
        // document.
        QCOMPARE(sanitizeSvg("<svg><g></svg>"), std::nullopt);
        QCOMPARE(sanitizeSvg("not xml at all"), std::nullopt);
    }
};

VIREKO_TEST(SvgSanitizerTest)
#include "SvgSanitizerTest.moc"
