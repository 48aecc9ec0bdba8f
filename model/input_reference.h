#pragma once
// How a text names an input: the one rule the store, the named functions and
// the renderer share, so that a reference finds the same input everywhere.
#include <string_view>
#include <vector>

namespace kvn {

struct InputState;

// The place in `inputs` of the input `reference` names, or -1. The text is
// trimmed of spaces and tabs, and names nothing when empty; all digits (at
// most six) is the input's number, and more digits name nothing; else the
// exact key, then the title ignoring ASCII case, then the first title that
// begins with the text ignoring ASCII case.
int findInputReference(const std::vector<InputState>& inputs, std::string_view reference);

// Whether an input whose key equals `reference` is the one the rule above
// finds: the text is not empty, not all digits, and has no space or tab at
// either end. A caller with an index of keys may look there first.
bool keyDecidesReference(std::string_view reference);

}  // namespace kvn
