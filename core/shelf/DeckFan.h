// Which deck of cards a click has fanned out, and the layer each press of Escape peels off.
#pragma once

#include "core/model/IdSet.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vireko {

struct DeckFan {
    enum class EscapeStep { closePreview, clearSelection, collapseDeck, nothing };

    std::optional<QString> clickedOpen;  // the turn whose deck a click fanned

    bool operator==(const DeckFan&) const = default;

    // Small decks and the deck holding the selection are always fanned; others only when clicked open.
    bool isFanned(const QString& turnID, int itemCount, bool holdsSelection) const;
    // True when the click fanned the deck and is used up; false when it belongs to the item under it.
    bool click(const QString& turnID, int itemCount, bool holdsSelection);
    // Folding a section closes its fanned deck; `turnIDs` are the turns inside it.
    void fold(const QString& section, const QStringList& turnIDs);
    // First the preview, then the selection, then the fanned deck.
    EscapeStep escape(bool previewShowing, bool hasSelection);
    void close() { clickedOpen.reset(); }
    // Closes the fanned deck once its turn has left the shelf.
    void itemsChanged(const IdSet& turnIDs);
};

}  // namespace vireko
