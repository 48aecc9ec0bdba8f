#pragma once
// What the FFmpeg libraries the program runs with can do, for the settings
// pages and the diagnostics report.
#include <string>
#include <vector>

namespace kvn {

struct FfmpegCapabilities {
    std::string version;
    std::vector<std::string> hwDeviceTypes;   // in FFmpeg's order
    std::vector<std::string> encoders;        // those of the H.264/HEVC list present, in its order
    std::vector<std::string> inputProtocols;  // in FFmpeg's order
};

// Built anew on every call; any thread.
FfmpegCapabilities ffmpegCapabilities();

}  // namespace kvn
