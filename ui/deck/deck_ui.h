#pragma once
// The Button Deck's desktop face: the "Button Deck" window over the one
// deck, its page menu, the button editor, and the user-interface functions
// ("DeckShowHide" and the two test functions "__DeckEditor" and
// "__DeckEdit"). GUI thread.
#include <string>

class QWidget;

namespace kvn {

class Deck;
struct FunctionCall;
struct ModuleContext;

// The dialog "buttonDeck" and the three functions, over `deck`.
void initDeckUi(const ModuleContext& context, Deck& deck);
// "DeckShowHide", "__DeckEditor" and "__DeckEdit": each runs on the next
// event-loop turn; true for these names, false for any other.
bool handleDeckUiFunction(Deck& deck, const std::string& name, const FunctionCall& call);

// Shows, raises and activates the window, building it when none is open.
void openDeckWindow(Deck& deck);
// The open window, or null.
QWidget* deckWindow();
// The page menu of the current page, just below `anchor`.
void showDeckPageMenu(Deck& deck, QWidget* anchor);

// Closes an open editor without saving, then opens one for the button
// (0-based) when the deck has it.
void openDeckButtonEditor(Deck& deck, int page, int index);
// The open editor, or null.
QWidget* deckButtonEditor();

}  // namespace kvn
