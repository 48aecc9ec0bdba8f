/*
 * Holds the fixed choice texts of the clocks and the rundown in arrays that only this file can
 * name, and publishes them through the constants at the end. Other code reaches the rows through
 * those constants alone, in the order written here.
 */
#include "production/showctl/option_lists.h"

namespace kvn::showctl {

namespace {

constexpr std::string_view kClockTypes[] = {"Clock", "Event", "Recording", "Streaming", "Time Remaining"};
constexpr std::string_view kClockPrecisions[] = {"Minutes", "Seconds", "Fractions"};
constexpr std::string_view kClockSizes[] = {"Normal", "Large", "Extra Large"};
constexpr std::string_view kRundownColumns[] = {
    "Name",    "Duration",      "Input",       "Transition",   "Transition Duration", "Overlay",
    "Overlay Input", "Overlay Out", "Auto Advance", "Colour",       "Notes",               "Steps",
};
// The first row pairs the name "None" with an empty colour, which the drawing code takes as no cue
// colour.
constexpr CueColour kCueColours[] = {
    {"None", ""},          {"Red", "#C0392B"},    {"Orange", "#D35400"}, {"Yellow", "#B7950B"},
    {"Green", "#1E8449"},  {"Teal", "#148F77"},   {"Blue", "#1F5FAD"},   {"Purple", "#7D3C98"},
    {"Pink", "#C2185B"},   {"Grey", "#5D6D7E"},
};

}  // namespace

// `constinit` makes the compiler refuse a table that would need set-up at run time, so other
// files' static initialisers can already use it.
constinit const OptionTable clockTypes{kClockTypes};
constinit const OptionTable clockPrecisions{kClockPrecisions};
constinit const OptionTable clockSizes{kClockSizes};
constinit const OptionTable rundownColumns{kRundownColumns};
constinit const std::span<const CueColour> cueColours{kCueColours};

}  // namespace kvn::showctl
