#pragma once
// The constant lists the rundown, its CSV files and the production clocks
// share. Editors fill their choice boxes in this order, so the order is
// part of what a stored text selects.
#include "model/option_tables.h"

#include <span>
#include <string_view>

namespace kvn::showctl {

extern const OptionTable clockTypes;       // "Clock" … "Time Remaining"
extern const OptionTable clockPrecisions;  // "Minutes", "Seconds", "Fractions"
extern const OptionTable clockSizes;       // "Normal", "Large", "Extra Large"
extern const OptionTable rundownColumns;   // the twelve CSV header names, in file order

// A segment's cue colour: the shown name and what the segment stores
// ("None" stores the empty text).
struct CueColour {
    std::string_view name;
    std::string_view colour;
};
extern const std::span<const CueColour> cueColours;

}  // namespace kvn::showctl
