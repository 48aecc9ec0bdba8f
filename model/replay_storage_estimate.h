#pragma once
// The Instant Replay recording-time estimate, of the replay settings and of
// Add Input's Instant Replay page alike: how long the free disk space lasts
// for the chosen cameras at the chosen quality, scaled by frame size and
// frame rate. Pure functions (tested by tables).
#include <QString>

#include <cstdint>

namespace kvn {

// Mbit/s per camera: `bitrate` for "Custom" (at least 1), else 96 ("HQ"),
// 64 ("SQ") or 40 (any other) scaled from 1920x1080 at 30 fps.
double replayRatePerCamera(const QString& quality, double bitrate, int width, int height, double fps);

struct StorageEstimate {
    int cameras = 0;            // camera slots that hold a source
    std::uint64_t freeBytes = 0;
    QString size;               // "<width>x<height>"; 1920x1080 when unreadable
    double fps = 30;            // the production's; at least 1 is used
    QString quality;
    double bitrate = 0;         // with "Custom"
};

// "HH:MM:SS recording time available for <n> cameras @ <total> Mbps"; with
// no camera chosen, that there is nothing to estimate yet.
inline constexpr const char* kNoReplayCameraText =
    "No camera chosen yet: choose the cameras to record and the time the disk holds shows here";
QString replayCapacityText(const StorageEstimate& estimate);
// "<GB> GB disk space used by this session", one decimal.
QString replaySessionUseText(std::int64_t bytes);

}  // namespace kvn
