#pragma once
// The pieces of the Button Deck's button editor that other editors may
// share: colour buttons (their colour in the property "colour", "" = Auto)
// and input combos (an input picked from the list is stored as its number,
// anything typed as the trimmed text). The editor itself is opened through
// openDeckButtonEditor (ui/deck/deck_ui.h). GUI thread.
#include <QString>

#include <string>

class QComboBox;
class QPushButton;
class QWidget;

namespace kvn {

class Store;

QPushButton* makeColourButton(const QString& colour, QWidget* parent);
// Stores the text, colours the button with it (or #3A3F44 when empty) and
// shows "Auto" as its caption when it is empty.
void setColourButton(QPushButton* button, const QString& colour);

// An editable combo: an empty entry, then "<number> - <title>" per input of
// `store`'s show (none without a store); a reference that is an input's
// number shows its entry.
QComboBox* makeInputCombo(const Store* store, const std::string& reference, QWidget* parent);
// "<digits> - …" gives the digits, anything else the text trimmed.
std::string inputFromCombo(const QString& text);

}  // namespace kvn
