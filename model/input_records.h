#pragma once
// The sub-records of an input that only some inputs carry: triggers, the
// list of a List input, the second mix of a Mix input, the automatic
// actions per mix and PTZ camera control.
#include "model/json.h"
#include "model/list_items.h"
#include "model/stored_by.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

// Runs one function when an event of the input happens.
struct InputTrigger {
    std::string trigger;   // event name, e.g. "OnTransitionIn"
    std::string function;
    std::string input;     // empty or "Self": the owning input
    double duration = 0.0;  // ms; 0 or less: not passed
    double delay = 0.0;     // ms
    std::string value;      // also the moment of the timed events
    int mix = 0;            // 1-based; 0 and 1: the main mix
    bool enabled = true;
    // Who from past this user stored it (a show opened at their request,
    // another account's file); its call runs as them.
    StoredBy storedBy;

    bool operator==(const InputTrigger&) const = default;
};
KVN_DECLARE_RECORD(InputTrigger);

struct ListState {
    ListItems items;
    bool shuffle = false;
    bool autoPlayFirst = false;
    bool autoPlayNext = true;

    bool operator==(const ListState&) const = default;
};
KVN_DECLARE_RECORD(ListState);

// The own Preview and Output of a Mix input.
struct MixState {
    std::optional<std::string> preview;
    std::optional<std::string> active;
    std::string transition = "Fade";
    double duration = 500.0;
    bool controls = true;

    bool operator==(const MixState&) const = default;
};
KVN_DECLARE_RECORD(MixState);

// The automatic actions of an input for one of the mixes numbered 2 and up.
struct MixAuto {
    bool audio = false;
    bool play = true;
    bool restart = false;
    bool pause = true;

    bool operator==(const MixAuto&) const = default;
};
KVN_DECLARE_RECORD(MixAuto);

struct PtzState {
    std::string deviceType = "None";
    std::string address;  // host and port
    double speed = 0.5;
    bool tally = false;
    bool thumbnail = false;
    std::string camera;  // virtual PTZ input: key of its camera input
    int preset = -1;     // virtual PTZ input: the camera's memory slot; -1: none

    bool operator==(const PtzState&) const = default;
};
KVN_DECLARE_RECORD(PtzState);

}  // namespace kvn
