#pragma once
// The Replay input's playback decisions as pure functions of the channel and
// the Replay settings: which sound plays, how long a dissolve between event
// items lasts, and the dissolve's blend. Held to tables by the tests.
#include <string>

namespace kvn {

struct ReplayChannel;
struct ReplaySource;
struct VideoFrame;

// The ring is kept this full (100 ms at 48 kHz), and a read continues from
// the previous one while it stays this close to the channel (ms).
constexpr long kReplaySoundFrames = 4800;
constexpr double kReplaySoundResyncMs = 200;

// What the Replay input plays as sound on this tick.
enum class ReplaySound {
    Silence,
    Recorded,  // the recording at the channel's position
    Music,     // the music file, during event sequences
};
ReplaySound replaySound(const ReplayChannel& channel, const ReplaySource& replay);

// The audio recorder key of `audioSource` while `shownCamera` (0..16) is on
// screen: "Camera<N>" camera N - 1 (clamped to 0..15), "Follow" the camera
// shown, anything else the master (-1); the Clips (16) when they are shown.
int replayAudioKey(const std::string& audioSource, int shownCamera);

// The length (ms) of the dissolve into the next event item at `itemSpeed`:
// 0 for "Cut" or no duration; stretched by the speed (floor 0.05) with matchSpeed.
double replayDissolveMs(const ReplaySource& replay, double itemSpeed);

// Blends `fresh` in place with `old` (same size and format, NV12 or I420):
// every byte becomes (G x fresh + (256 - G) x old) >> 8 with
// G = clamp(lround(c x 256), 0, 256).
void replayBlend(VideoFrame& fresh, const VideoFrame& old, double c);

}  // namespace kvn
