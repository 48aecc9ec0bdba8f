#pragma once
// The show's dynamic slots and play lists.
#include "model/json.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

// Dynamic inputs 1-4 (input keys, "dynamic1" ... in parameters) and values 1-4.
struct DynamicValues {
    std::vector<std::optional<std::string>> input = std::vector<std::optional<std::string>>(4);
    std::vector<std::string> value = std::vector<std::string>(4);

    bool operator==(const DynamicValues&) const = default;
};
KVN_DECLARE_RECORD(DynamicValues);

struct PlayListItem {
    std::string input;      // number, key or title
    double duration = 0.0;  // ms; 0: the input's own duration

    bool operator==(const PlayListItem&) const = default;
};
KVN_DECLARE_RECORD(PlayListItem);

struct PlayList {
    std::string name = "Default";
    std::vector<PlayListItem> items;
    bool loop = false;
    bool beginFromSelected = false;
    bool clearOverlays = false;
    bool manual = false;
    std::string transition;  // "Transition 1" or an effect name
    double transitionDuration = 0.0;  // ms; 0: that of Transition 1

    bool operator==(const PlayList&) const = default;
};
KVN_DECLARE_RECORD(PlayList);

}  // namespace kvn
