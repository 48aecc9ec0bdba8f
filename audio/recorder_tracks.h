#pragma once
// The Audio Recorder's track list and folder, kept in the machine settings
// under ext "audioRecorder": {"tracks": [{name, source, inputs, enabled}],
// "folder"}. Reading is lenient; entries of the wrong JSON type are skipped.
#include "model/json.h"

#include <string>
#include <vector>

namespace kvn {

struct AppSettings;
class Store;

// One row of the recorder: the Master, a bus, or the sum of chosen inputs.
struct Track {
    std::string name;               // empty: "Track <position>"
    std::string source = "Inputs";  // "Inputs", "Master" or "Bus A" … "Bus G"
    std::vector<std::string> inputs;  // input keys, used with "Inputs"
    bool enabled = true;

    bool operator==(const Track&) const = default;
};

// A copy of ext["audioRecorder"]; an empty object when it is not an object.
Json recorderSettings(const AppSettings& settings);
// The stored tracks; never empty (one "Track 1" of no inputs by default).
std::vector<Track> loadTracks(const AppSettings& settings);
// Stores the tracks and the folder, keeping the object's other keys.
void save(Store& store, const std::vector<Track>& tracks, const std::string& folder);
// The stored folder, else the video recordings' folder, else
// ~/Documents/Kavren.
std::string recordingFolder(const AppSettings& settings);

// The audio engine's tap name for the track: "Master", "BusA" … "BusG", or
// "sum:" and the input keys joined by ",".
std::string trackTapSource(const Track& track);
// The track's part of a file name: its name (or "Track <position>") with
// \ / : * ? " < > | each made "_".
std::string trackFileName(const Track& track, int position);

}  // namespace kvn
