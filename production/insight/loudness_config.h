#pragma once
// The loudness settings of this machine (member "loudness" of the settings'
// `ext`), the target presets, and the names of the mixes the meter can
// measure: "Master" and "BusA" … "BusG", shown as "Master" and "Bus A" ….
// GUI thread (the settings belong to it).
#include <string>
#include <vector>

namespace kvn {

class Store;

struct LoudnessConfig {
    std::string source = "Master";  // "Master" or "BusA" … "BusG"
    std::string preset = "EBU R128";  // a preset id, or "Custom"
    double target = -23;              // LUFS
    double tpLimit = -1;              // dBTP
    double tolerance = 1;             // LU, 0.1 .. 10
    bool statusBar = true;            // the status line's tile shows
    std::string statusValue = "S";    // the tile's value: "M", "S" or "I"
    std::string scale = "+9";         // the window's meter scale: "+9" or "+18"
    int historyMin = 5;               // minutes of history drawn, 1 .. 60
};

struct LoudnessPreset {
    std::string id;
    std::string label;
    double target;   // LUFS
    double tpLimit;  // dBTP
};

// "EBU R128", "ATSC A/85", "Streaming", "Podcast / Apple", "Netflix", "Custom".
const std::vector<LoudnessPreset>& loudnessPresets();

// The stored record over the defaults: a member of the wrong kind keeps its
// default, an unknown source reads as "Master", tolerance and historyMin are
// clamped. Read afresh at every call.
LoudnessConfig loadLoudnessConfig(const Store& store);
// Stores the whole record (saved with settings.json shortly after).
void saveLoudnessConfig(Store& store, const LoudnessConfig& config);

// Blanks dropped, case ignored: "", "M", "Master" give "Master"; "A", "Bus A",
// "busa" … give "BusA" …; anything else "" (no such source).
std::string normaliseLoudnessSource(const std::string& name);
// "Bus X" for a four-character "BusX", else "Master".
std::string loudnessSourceLabel(const std::string& source);

}  // namespace kvn
