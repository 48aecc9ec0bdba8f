#pragma once
// The Button Deck window's edits of pages and buttons, widget-free: each
// changes the deck's configuration and ends with Deck::commit, so that the
// window, the web deck and OSC follow. Page and button indices are 0-based;
// a page index is clamped as Deck::page clamps it. GUI thread.
#include "remote/deck/deck_records.h"

#include <string>

namespace kvn {

class Deck;

// The copy that Copy takes and Paste gives, for the run only.
struct DeckClipboard {
    DeckButton button;
    bool full = false;
};
DeckClipboard& deckClipboard();

// "Page <count + 1>", 3 × 6 (filled by the commit), made current.
void addDeckPage(Deck& deck);
// A copy right after page p, named "<name> Copy", made current.
void duplicateDeckPage(Deck& deck, int page);
// The trimmed name; false (nothing changed) for a blank one.
bool renameDeckPage(Deck& deck, int page, const std::string& name);
// Buttons keep their row and column while they fit; new cells are default buttons.
void setDeckRows(Deck& deck, int page, int rows);
void setDeckColumns(Deck& deck, int page, int cols);
// Page p changes places with its neighbour (by = -1 left, +1 right), which
// becomes current; false at the ends.
bool moveDeckPage(Deck& deck, int page, int by);
// Removes page p and makes max(p - 1, 0) current; false for the last page.
bool deleteDeckPage(Deck& deck, int page);

// A default button in place of button i.
void clearDeckButton(Deck& deck, int page, int index);
// A copy into the first empty button after i, wrapping round (i excluded);
// false when none is empty.
bool duplicateDeckButton(Deck& deck, int page, int index);
// A copy of the clipboard in place of button i; false when it is empty.
bool pasteDeckButton(Deck& deck, int page, int index);
// Buttons a and b change places (an empty one simply receives the other).
void swapDeckButtons(Deck& deck, int page, int a, int b);

}  // namespace kvn
