#pragma once
// A patch of one input of the show, found again by key inside the patch:
// nothing changes when the input is gone by then. GUI thread.
#include <functional>
#include <string>

namespace kvn {

class Store;
struct InputState;

// A structural patch (one a preset saves) or a value patch, as Store::patch.
void patchInputByKey(Store& store, const std::string& key, const std::function<void(InputState&)>& change,
                     bool structural);

}  // namespace kvn
