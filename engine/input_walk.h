#pragma once
// Walking the inputs while the calls made on the way (triggers, source
// ticks) may add or remove inputs: by a copy of their keys, finding each
// input again before it is used. GUI thread.
#include "model/store.h"

#include <string>
#include <vector>

namespace kvn {

inline void copyInputKeys(const std::vector<InputState>& inputs, std::vector<std::string>& keys)
{
    keys.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        keys[i] = inputs[i].key;
}

// The list position of the input `key`, trying `hint` first; -1 when it is gone.
inline int inputPosition(const Store& store, std::size_t hint, const std::string& key)
{
    const std::vector<InputState>& inputs = store.state.inputs;
    if (hint < inputs.size() && inputs[hint].key == key)
        return int(hint);
    return store.inputIndex(key);
}

}  // namespace kvn
