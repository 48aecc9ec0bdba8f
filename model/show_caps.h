#pragma once
// What a show holds at most besides its inputs (model/input_state.h):
// triggers, List items, layer positions and play lists. Every reader of a
// show, ours and the vendor's, refuses a file past one of them with its
// number and the input it was reached in; the Last Preset's writer refuses
// a show past one, so that what it writes is what the next start reads.
// The numbers and why: docs/limits.md.
#include "model/json.h"

#include <cstddef>
#include <string>

namespace kvn {

struct ProductionState;

inline constexpr std::size_t kMostInputTriggers = 1000;
inline constexpr std::size_t kMostShowTriggers = 20000;
// A List's items, and those of all the show's Lists together.
inline constexpr std::size_t kMostListItems = 250000;
// An input's layer positions (ten are used; a longer list is cut).
inline constexpr std::size_t kMostInputLayers = 64;
inline constexpr std::size_t kMostPlayLists = 1000;
inline constexpr std::size_t kMostPlayListItems = 10000;      // one play list's
inline constexpr std::size_t kMostShowPlayListItems = 100000;  // all of them together
// Values a preset document holds at most: its tree takes about 100 bytes a
// value, and a show of 500 inputs writes some hundreds of thousands.
inline constexpr std::size_t kMostPresetValues = 2000000;

// "input 3 "Blank 3"": how a cap's text names an input (1-based number).
std::string inputPlace(std::size_t number, const std::string& title);
// "<place> holds 1001 triggers; an input holds at most 1000", and the other
// caps' texts alike: why a file is refused. `count` is the number found, or
// "more than 1000" where the reader stopped counting at the cap.
std::string triggersPastText(const std::string& place, const std::string& count);
std::string showTriggersPastText(const std::string& count, const std::string& reachedIn);
std::string listItemsPastText(const std::string& place, const std::string& count);
std::string layersPastText(const std::string& place, const std::string& count);

// The first cap `show` passes, as the reason it is refused; empty when none.
std::string showPastCaps(const ProductionState& show);
// Why `adding` more items to the List input with `key` are refused (the
// show's Lists would pass kMostListItems), in listItemsPastText's words;
// empty when they may be added. For every way in that adds items ("ListAdd",
// the List panel's Add).
std::string listItemsAddRefusal(const ProductionState& show, const std::string& key, std::size_t adding);

// The limits a preset document is read with (model/json.h): the caps above
// counted while it is read, so that a file past one is refused before its
// tree is built.
const JsonLimits& presetJsonLimits();
// The reason for a limit the document passed, in the caps' texts.
std::string presetLimitText(const JsonLimitReached& limit);

}  // namespace kvn
