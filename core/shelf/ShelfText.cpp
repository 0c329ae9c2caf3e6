#include "core/shelf/ShelfText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace vireko::shelf {

bool startsWithCharacters(const QString& text, const QString& prefix)
{
    if (!text.startsWith(prefix)) return false;
    if (text.size() == prefix.size() || prefix.isEmpty()) return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(prefix.size());
    return finder.isAtBoundary();
}

}  // namespace vireko::shelf
