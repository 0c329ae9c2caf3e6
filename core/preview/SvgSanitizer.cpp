// Rewrites an SVG document without anything that reaches outside it.
#include "core/preview/SvgSanitizer.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vireko {

namespace {

// An href counts as internal when it starts with "#" or, in any case, with "data:". Trimming first
// lets " #a" pass; an empty value matches neither and so counts as external.
bool internalReference(QStringView value)
{
    const QString v = value.trimmed().toString();
    return v.startsWith(QLatin1Char('#')) || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// url(...) naming anything but a fragment of this document.
bool externalUrl(QStringView value)
{
    // Group 1 is the target without its opening quote or spaces, so url( '#g' ) gives "#g". An
    // empty target or a data: URI doesn't start with "#" and counts as external here, unlike in an
    // href.
    static const QRegularExpression url(QStringLiteral(R"(url\s*\(\s*['"]?\s*([^'")\s]*))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = url.globalMatch(value);
    while (it.hasNext())
        if (!it.next().captured(1).startsWith(QLatin1Char('#'))) return true;
    // @import inside a style pulls in another sheet.
    return value.contains(QLatin1String("@import"), Qt::CaseInsensitive);
}

// Takes the local name, so a prefixed svg:script matches too. The comparison is case-sensitive, as
// XML names are.
bool dropped(QStringView name)
{
    return name == QLatin1String("script") || name == QLatin1String("foreignObject");
}

}  // namespace

// Copies the document token by token from reader to writer, leaving out what must go, so the
// output is built only from parsed tokens and never from raw input bytes.
std::optional<QByteArray> sanitizeSvg(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    // Entities are never expanded from outside; undeclared ones are an error.
    reader.setEntityResolver(nullptr);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int skipping = 0;  // depth inside a dropped element
    while (!reader.atEnd()) {
        reader.readNext();
        // Counts nesting so that only the dropped element's own end tag stops the skipping: script
        // holding one child goes 1, 2, 1, 0. That end tag is skipped as well, which keeps the
        // writer's start and end calls paired.
        if (skipping) {
            if (reader.isStartElement()) ++skipping;
            if (reader.isEndElement()) --skipping;
            continue;
        }
        switch (reader.tokenType()) {
            case QXmlStreamReader::StartDocument:
                writer.writeStartDocument();
                break;
            case QXmlStreamReader::StartElement: {
                const QStringView name = reader.name();
                const QXmlStreamAttributes attributes = reader.attributes();
                bool externalHref = false;
                QXmlStreamAttributes kept;
                for (const QXmlStreamAttribute& a : attributes) {
                    const QStringView local = a.name();
                    // Matching the local name covers both href and xlink:href. On elements other
                    // than the three tested below, an external href is lost but the element stays.
                    if (local == QLatin1String("href")) {
                        if (!internalReference(a.value()))
                            externalHref = true;
                        else
                            kept.append(a);
                        continue;
                    }
                    // Event handlers never run here, but they have no business in a picture either.
                    if (local.startsWith(QLatin1String("on"))) continue;
                    // The whole attribute goes, not just the reference:
                    // style="fill:red;filter:url(a.svg)" loses its fill too.
                    if (externalUrl(a.value())) continue;
                    kept.append(a);
                }
                if (dropped(name) ||
                    (externalHref && (name == QLatin1String("image") || name == QLatin1String("use") ||
                                      name == QLatin1String("feImage")))) {
                    // Nothing of this element has been written yet. An empty element such as
                    // <image/> works as well, since the reader reports a separate end for it.
                    skipping = 1;
                    break;
                }
                // By qualified names as read, so the prefixes stay the document's own.
                writer.writeStartElement(reader.qualifiedName().toString());
                // The reader keeps namespace declarations apart from the attributes, so they are
                // written back here; without them the prefixes in the output would be unbound.
                for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                    const QString prefix = ns.prefix().toString();
                    writer.writeAttribute(
                        prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                        ns.namespaceUri().toString());
                }
                for (const QXmlStreamAttribute& a : kept)
                    writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                break;
            }
            case QXmlStreamReader::EndElement:
                writer.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                if (externalUrl(reader.text())) {
                    // A style sheet that reaches out loses only its references.
                    static const QRegularExpression url(QStringLiteral(R"(url\s*\([^)]*\)|@import[^;]*;?)"),
                                                        QRegularExpression::CaseInsensitiveOption);
                    // For example, "fill:url(a.png);" becomes "fill:;". Text from a CDATA section
                    // comes out escaped here, which means the same to an XML parser.
                    writer.writeCharacters(reader.text().toString().replace(url, QString()));
                } else if (reader.isCDATA()) {
                    writer.writeCDATA(reader.text().toString());
                } else {
                    writer.writeCharacters(reader.text().toString());
                }
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::EntityReference:
                break;
            default:
                break;
        }
    }
    // An error also ends the loop, with part of the document already in the output; that part is
    // discarded.
    if (reader.hasError()) return std::nullopt;
    writer.writeEndDocument();
    return out;
}

}  // namespace vireko
