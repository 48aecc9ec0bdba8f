#pragma once
// What "Copy Input Settings From" takes from another input: each ticked
// group replaces the target's records whole; nothing else is copied (not
// the mask, position, source, audio or general settings).
namespace kvn {

struct InputState;

struct CopyGroups {
    bool triggers = false;
    bool layers = false;
    bool colour = false;  // colour adjust, colour key and colour correction
    bool effects = false;
};

void copyInputSettings(InputState& target, const InputState& from, const CopyGroups& groups);

}  // namespace kvn
