#pragma once
// The rundown document: a titled running order of segments, each with its
// planned length, the input and overlay that put it on air, cue facts and
// timed function calls. Stored whole in the show's ext "rundown".
#include "model/json.h"
#include "model/stored_by.h"

#include <string>
#include <vector>

namespace kvn::showctl {

// Longest planned segment and largest added time a document holds; longer
// values are clamped when read, so every conversion stays defined.
inline constexpr double kMaxDurationSeconds = 1e7;
inline constexpr double kMaxTransitionMs = 3.6e6;
inline constexpr int kMaxStepDelayMs = 86'400'000;

// One function call of a segment.
struct Step {
    std::string function;  // empty: skipped
    std::string input;
    std::string value;
    int delay = 0;  // ms after the segment goes on air; below 1: at once

    bool operator==(const Step&) const = default;
};

struct Segment {
    std::string id;  // stable identity; given when empty
    std::string name = "New Segment";
    double duration = 60;  // seconds; 0: open, no planned end
    std::string notes;
    std::string colour;      // "#RRGGBB" or empty
    std::string input;       // number, key or title; empty: no change
    std::string transition = "Cut";  // a transitionChoices value
    double transitionDuration = 500;  // ms
    int overlay = 0;                  // channel 1-8; anything else: none
    std::string overlayInput;
    bool overlayOut = true;  // take the overlay out when the segment leaves the air
    std::vector<Step> steps;
    bool autoAdvance = false;  // go on by itself when the planned time has run out
    // Who from past this user stored it (a CSV imported from the LAN, a
    // show opened at a caller's request); its calls run as them.
    StoredBy storedBy;

    bool operator==(const Segment&) const = default;
};

struct RundownData {
    std::string title;
    std::vector<Segment> segments;

    bool operator==(const RundownData&) const = default;
};

// Reads only the keys present with the right type; anything else keeps the
// default, and a value that is no object is the empty document. Never throws.
RundownData rundownFromJson(const Json& value);
// "title", then "segments" with every segment's keys.
Json rundownToJson(const RundownData& data);
// Gives every segment without an id a new one; true when any was given.
bool giveIds(RundownData& data);

// 48 random bits in base 36, lower case, no leading zeros.
std::string newId();

// How a segment's input goes on air: shown label and stored value.
struct TransitionChoice {
    std::string label;
    std::string value;
};
// "Cut", "Fade", "Transition 1"-"4", "Preview only", the other effects,
// "Stinger 1"-"8"; built once.
const std::vector<TransitionChoice>& transitionChoices();
// The label of the first choice whose value is exactly `value`; else `value`.
std::string transitionLabel(const std::string& value);

}  // namespace kvn::showctl
