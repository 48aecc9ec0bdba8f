#pragma once
// The edit plan both editing timelines are written from: the camera angles
// and the separate sound files of a take, their lengths in frames, the
// timeline length and which angle is on air in which frame range.
#include "outputs/nle/take.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn::nle {

// A frame lasts num/den seconds.
struct Rate {
    std::int64_t num = 1;
    std::int64_t den = 25;
    int timebase = 25;  // the whole-number rate
    bool ntsc = false;  // the 1000/1001 variant of timebase
};

// 23.976, 29.97, 47.952, 59.94 and 119.88 (within 0.01) on a 1001 base;
// any other rate rounded, at least 1 (fps 0 gives one frame a second).
Rate rateFor(double fps);
// Frames of a recorded file at `rate`; -1 when it cannot be measured.
std::int64_t probeFrameCount(const std::string& path, const Rate& rate);
// Take-clock milliseconds to the nearest frame.
std::int64_t msToFrames(double ms, const Rate& rate);

struct Cut {
    int angle = 0;  // index into the plan's video files
    std::int64_t start = 0;
    std::int64_t end = 0;  // exclusive
    bool operator==(const Cut&) const = default;
};

// The programme edit, contiguous from 0 to timelineLength.
std::vector<Cut> buildCuts(const Take& take, const std::vector<TakeFile>& videoFiles, std::int64_t timelineLength,
                           const Rate& rate);

struct EditPlan {
    std::shared_ptr<const Take> take;
    Rate rate;
    std::vector<TakeFile> videoFiles;  // the angles, in take order
    std::vector<TakeFile> audioFiles;  // Master first, other buses next, input WAVs last
    std::vector<std::int64_t> videoFrames;
    std::vector<std::int64_t> audioFrames;
    std::int64_t takeFrames = 0;
    std::int64_t timelineLength = 0;
    std::vector<Cut> cuts;
};

inline constexpr const char* kNoVideoRecordings = "The MultiCorder take has no video recordings";

// Measures every file once; fails (kNoVideoRecordings) only without video.
std::optional<EditPlan> buildEditPlan(std::shared_ptr<const Take> take, std::string& error);

}  // namespace kvn::nle
