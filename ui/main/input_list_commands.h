#pragma once
// Commands on the list of inputs: the Input Search dialog (the text filter of
// the input list), the Category Names dialog (the names of the six colour
// categories) and the guarded closing of one input. GUI thread only; the
// dialogs and the question run nested event loops.
#include <QString>

#include <string>

namespace kvn {

class Engine;
class Store;

void openInputSearch(Store& store);
// `focus` 1-6 selects that row's name; anything else focuses the first row.
void openCategoryNames(Store& store, int focus);
// Nothing for a key of no input or while the interface is locked. An
// input on air is removed only after Yes to a question naming where it is
// on air (and the guest whose call it ends); one off air after Yes to
// "Close <title>?" when the settings want it, else at once. The question
// closes by itself as a No when the input goes meanwhile; a second close of
// the input while it is open adds nothing.
void closeInput(Engine& engine, const std::string& key);
// The question closeInput asks for the input now; empty when it asks none.
QString closeQuestion(Engine& engine, const std::string& key);

}  // namespace kvn
