#pragma once
#include "model/input_state.h"
#include "model/json.h"

#include <string>
#include <vector>

namespace kvn {

// The main window's choices that travel with the show.
struct UiState {
    bool basic = false;
    bool locked = false;
    bool audioMixerVisible = false;
    bool audioMixerDetached = false;
    int categoryFilter = 0;  // index into the show's category names; 0: all
    std::string search;
    std::string waveform = "None";
    std::string safeArea = "None";
    std::vector<InputState> closedInputs;  // run time: removed inputs for undo, oldest first, at most 10
    bool replayVisible = false;
    std::string bottomTab = "Audio";

    bool operator==(const UiState&) const = default;
};
KVN_DECLARE_RECORD(UiState);

}  // namespace kvn
