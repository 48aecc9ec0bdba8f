#pragma once
// The replay session's decisions as pure functions of the Replay input's
// settings and the recorders' times: held to tables by the tests.
#include <cstdint>
#include <optional>
#include <string>

namespace kvn {

struct ReplaySource;

struct ReplaySize {
    int width = 1920;
    int height = 1080;
    bool operator==(const ReplaySize&) const = default;
};

// "%dx%d", each rounded down to even; 1920 x 1080 when it does not parse or
// a side lies outside 2..8192.
ReplaySize replaySessionSize(const std::string& text);
// "LQ" 10, "SQ" 6, anything else 4.
int replayQualityScale(const std::string& quality);
// max(bitrate, 1) Mbit/s for "Custom", else 0 (no target).
double replayTargetMbps(const std::string& quality, double bitrate);
// The settings a session is built from; a change of any rebuilds it.
std::string replaySessionKey(const ReplaySource& replay);
// The master tap: "Master" with 2 channels for "" or "Master", else the
// text itself with 2 channels per letter.
struct ReplayTap {
    std::string name;
    int channels = 2;
    bool operator==(const ReplayTap&) const = default;
};
ReplayTap replayMasterTap(const std::string& audioChannels);
// Pictures a camera queue may hold: max(6, lround(buffer seconds × frame rate)).
int replayQueueLimit(int recordingBuffer, double frameRate);
// The disk guard's cut from the earliest first and the latest last record
// time: min(latest − 1 min, earliest + 20 min), when that lies after the
// earliest; none otherwise.
std::optional<double> replayTrimCut(double earliestMs, double latestMs);

// Smooths the time stamps of captured pictures: every picture of a frame
// gets the same wall-clock time, following the frame sequence at the frame
// period and re-based when the render thread drifts. Render thread only.
class ReplayFrameClock {
public:
    // The frame's time in ms for frame sequence `frame` at `frameRate`,
    // rendered at wall-clock `nowMs`.
    double stamp(std::int64_t frame, double frameRate, double nowMs);
    void reset() { started_ = false; }

private:
    bool started_ = false;
    std::int64_t baseFrame_ = 0;
    std::int64_t baseTime_ = 0;  // µs
    double ring_[20] = {};
    std::int64_t samples_ = 0;
};

}  // namespace kvn
