#pragma once
// How one Button Deck button is drawn and described: the painter the grid
// and the button editor's preview share, the tooltip, and the visual key by
// which the grid knows when tally, lit or live labels changed. GUI thread.
#include <QString>

#include <string>

class QPainter;
class QRectF;

namespace kvn {

class Deck;
struct DeckButton;

// Draws `button` in `cell`: `text` is the label shown (empty: the first
// action's function name), tally 0 none, 1 Program, 2 Preview; `number` is
// 1-based (shown in edit mode); `highlight` marks a drop target.
void paintDeckButton(QPainter& painter, const QRectF& cell, const DeckButton& button, const QString& text, int tally,
                     bool lit, bool editMode, bool flash, int number, bool highlight);

// One line per action, then the tally input and the state that lights it.
QString deckButtonTip(const DeckButton& button);

// The page index, "|", the change counter, then per button its tally
// digit, "L" or "-" for lit, and its shown label when the stored one holds "{".
std::string deckVisualKey(const Deck& deck, int page);

// The font's pixel size the label is drawn at: the button's own size, else
// fitted (at most 23 tries, 30 down to 8) into `box` word-wrapped.
int fittedDeckFontSize(const DeckButton& button, const QString& text, const QRectF& box, const QRectF& cell);

}  // namespace kvn
