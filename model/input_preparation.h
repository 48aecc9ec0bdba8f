#pragma once
// The built-in kinds' own parts of making a new input: the titles some kinds
// derive and the records and flags some kinds start with. Behaviour rather
// than facts, so code; the kinds' descriptors (model/input_kinds.cpp) point
// at them. Internal to the model.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct InputSource;
struct InputState;
struct NewInputDefaults;

// The template of a title input that names none.
inline constexpr std::string_view kDefaultTitleTemplate = "classic-Blue";

// Default titles.
std::string colourTitle(const InputSource& source, const std::vector<InputState>& inputs,
                        const NewInputDefaults& defaults);
std::string mixTitle(const InputSource& source, const std::vector<InputState>& inputs,
                     const NewInputDefaults& defaults);
std::string titleInputTitle(const InputSource& source, const std::vector<InputState>& inputs,
                            const NewInputDefaults& defaults);

// Per-kind set-up of a new input, after the common defaults.
void prepareStream(InputState& input, const NewInputDefaults& defaults);
void prepareTitle(InputState& input, const NewInputDefaults& defaults);
void prepareMix(InputState& input, const NewInputDefaults& defaults);
void prepareList(InputState& input, const NewInputDefaults& defaults);
void prepareVideoCall(InputState& input, const NewInputDefaults& defaults);
void prepareReplay(InputState& input, const NewInputDefaults& defaults);
void prepareImageSequence(InputState& input, const NewInputDefaults& defaults);
void preparePhotos(InputState& input, const NewInputDefaults& defaults);
void preparePowerPoint(InputState& input, const NewInputDefaults& defaults);

}  // namespace kvn
