#pragma once
// The XML state document: the whole running production as one XML text
// (root "vmix", no declaration, no line breaks) that control surfaces, tally
// lights, web controllers and scripts read. Built fresh for every request.
#include "model/save_reports.h"
#include "remote/meter_reader.h"

#include <string>
#include <vector>

namespace kvn {
struct AppSettings;
struct ProductionState;
}  // namespace kvn

namespace kvn::net {

// What the document reads beside the show and the settings: the moment it
// describes, with the meter levels of that moment. The show itself carries
// the other run-time values the engine and the outputs keep current
// (outputs status).
struct XmlStateTime {
    double epochMs = 0;     // wall clock, ms since 1970 UTC: the recording duration
    std::string localTime;  // local "yyyy-MM-ddTHH:mm:ss.zzz": the replay timecodes
    MeterReader meters{};   // unset: every meter at 0
    // The saves that failed and stand, one "saveError" element each.
    std::vector<SaveFailure> saveFailures;

    // Now, with the API backend's meters and save failures. GUI thread.
    static XmlStateTime now();
};

// The document of `show` and `settings` at `time`. Never fails on any
// content: references that lead nowhere print as 0 or nothing. Any thread
// that owns its arguments (the meter reader runs on the calling thread).
std::string stateXml(const ProductionState& show, const AppSettings& settings, const XmlStateTime& time);

// The document of the current show and settings (the API backend's), now.
// GUI thread.
std::string stateXml();

}  // namespace kvn::net
