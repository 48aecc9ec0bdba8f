#pragma once
// Commands on the list of inputs: the Input Search dialog (the text filter of
// the input list), the Category Names dialog (the names of the six colour
// categories) and the guarded closing of one input. GUI thread only; the
// dialogs and the question run nested event loops.
#include <string>

namespace kvn {

class Engine;
class Store;

void openInputSearch(Store& store);
// `focus` 1-6 selects that row's name; anything else focuses the first row.
void openCategoryNames(Store& store, int focus);
// Nothing for a key of no input or while the interface is locked; asks
// "Close <title>?" first when the settings want it.
void closeInput(Engine& engine, const std::string& key);

}  // namespace kvn
