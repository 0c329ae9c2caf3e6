#include "core/shelf/DeckFan.h"

namespace vireko {

bool DeckFan::isFanned(const QString& turnID, int itemCount, bool holdsSelection) const
{
    return itemCount < 2 || holdsSelection || clickedOpen == turnID;
}

bool DeckFan::click(const QString& turnID, int itemCount, bool holdsSelection)
{
    if (isFanned(turnID, itemCount, holdsSelection)) return false;
    clickedOpen = turnID;
    return true;
}

void DeckFan::fold(const QString& section, const QStringList& turnIDs)
{
    if (clickedOpen && (*clickedOpen == section || turnIDs.contains(*clickedOpen))) clickedOpen.reset();
}

DeckFan::EscapeStep DeckFan::escape(bool previewShowing, bool hasSelection)
{
    if (previewShowing) return EscapeStep::closePreview;
    if (hasSelection) return EscapeStep::clearSelection;
    if (!clickedOpen) return EscapeStep::nothing;
    clickedOpen.reset();
    return EscapeStep::collapseDeck;
}

void DeckFan::itemsChanged(const IdSet& turnIDs)
{
    if (clickedOpen && !turnIDs.contains(*clickedOpen)) clickedOpen.reset();
}

}  // namespace vireko
