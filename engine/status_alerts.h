#pragma once
// The status alert the operator sees blinking on the output monitor and the
// multiviews, and the processor load of the production statistics.
#include "platform/cpu_times.h"

#include <map>
#include <set>
#include <string>

namespace kvn {

class Store;
struct ProductionState;

// An on-air input whose picture fails: its key and the alert's text.
struct InputAlert {
    std::string key;   // empty: none
    std::string text;  // "INPUT 2: UNABLE TO OPEN"
};

// The first input of the show, in its order, that is among `onAir` and that
// `troubles` names (RunningSources::troubles): "INPUT <number>: " and its
// trouble up to the first colon, in capitals, at most 40 characters.
InputAlert inputAlert(const ProductionState& show, const std::set<std::string>& onAir,
                      const std::map<std::string, std::string>& troubles);

// Step of the tick: chooses the alert from the settings, the show, the
// master's peak level (linear, the louder side), the frame rate and the
// failing input on air, and beeps when a new one starts. GUI thread.
void checkAlerts(const Store& store, double now, float masterPeak, double frameRate, const InputAlert& input = {});

// The current alert ("FADE TO BLACK", an on-air input's failure such as
// "INPUT 2: UNABLE TO OPEN", "NOT SAVED" while a save failure stands
// (model/save_reports.h), "LOW VOLUME", "STREAM 1: CONNECTION REFUSED"
// while a stream runs without its connection, "REC: 12 DROPPED" and
// "STREAM: 12 DROPPED" while a recording or the streams lose frames, "CPU
// OVERLOAD", "GPU OVERLOAD", "NO RECORDING"), empty when none. GUI thread.
std::string currentAlert();

// One reading of the load sampler.
struct LoadSample {
    double wallSeconds = 0;  // monotonic
    CpuTimes times;
};

// The loads between two samples, in percent (0..100); an output stays as it
// is when it cannot be computed (samples under 50 ms apart, machine times
// missing or not advancing).
void loadBetween(const LoadSample& previous, const LoadSample& next, int threads, double& processPercent,
                 double& systemPercent);

// Updates both loads from a new sample against the one taken last. GUI thread.
void cpuLoad(double& processPercent, double& systemPercent);

}  // namespace kvn
