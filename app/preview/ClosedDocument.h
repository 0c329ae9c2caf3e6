// A text document that loads no resource: Markdown may name pictures, and none is read from disk or network.
#pragma once

#include <QTextDocument>
#include <QVariant>

namespace vireko {

class ClosedDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace vireko
