#pragma once
#include "model/json.h"

#include <optional>
#include <string>
#include <vector>

namespace kvn {

// What the outputs are doing; kept by the output, play list and virtual
// camera services, never saved. Times are milliseconds since 1970 UTC.
struct OutputsStatus {
    bool recording = false;
    double recordingStart = 0.0;
    std::optional<std::string> recordingError;
    bool external = false;
    std::vector<bool> streaming = std::vector<bool>(5);
    double streamingStart = 0.0;
    bool multiCorder = false;
    bool playList = false;
    int playListIndex = 0;
    bool fullscreen = false;
    std::vector<bool> srt = std::vector<bool>(8);
    std::vector<bool> virtualCameraOn = std::vector<bool>(4);
    std::vector<bool> streamingDown = std::vector<bool>(5);
    std::vector<bool> srtConnected = std::vector<bool>(8);
    bool ndiOff = false;
    bool omtOff = false;
    std::vector<bool> fullscreenOn = std::vector<bool>(4);

    bool operator==(const OutputsStatus&) const = default;
};

// The outputs query's answer: everything but the recording error and the
// virtual cameras. There is no reader.
void to_json(Json& j, const OutputsStatus& r);

}  // namespace kvn
