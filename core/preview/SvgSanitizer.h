// Agent SVGs are untrusted: before drawing, every reference out of the document goes (other files, the
// network), and with it scripts and embedded foreign content.
#pragma once

#include <QByteArray>
#include <optional>

namespace vireko {

// The document without external references: <image> and <use> elements that point outside the document
// (anything but "#fragment" or a data: URI), <script>, <foreignObject>, DTDs and processing instructions, and
// url(...) values naming anything but a fragment. Nothing when the bytes are not well-formed XML.
std::optional<QByteArray> sanitizeSvg(const QByteArray& svg);

}  // namespace vireko
