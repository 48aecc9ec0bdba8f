#pragma once
// An input's own settings object ("params" of its source), as the features
// that keep their options there read it (meeting inputs, drawn inputs).
// GUI thread.
#include "model/json.h"

#include <string_view>

namespace kvn {

class Store;

// A copy of the "params" of the input with that key when they hold an
// object; an empty object when the input is gone, has none, or holds
// another JSON type there.
Json inputParams(const Store& store, std::string_view key);
// The same on the process-wide store.
Json inputParams(std::string_view key);

}  // namespace kvn
