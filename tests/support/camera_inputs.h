#pragma once
// A show of `count` inputs keyed "key<n>", numbered n and titled "Camera <n>".
#include "model/input_state.h"
#include "model/store.h"

#include <string>

namespace kvn::test {

inline void setCameraInputs(Store& store, int count)
{
    store.state.inputs.clear();
    for (int n = 1; n <= count; ++n) {
        InputState input;
        input.key = "key" + std::to_string(n);
        input.number = n;
        input.title = "Camera " + std::to_string(n);
        store.state.inputs.push_back(input);
    }
}

}  // namespace kvn::test
