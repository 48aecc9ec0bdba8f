/*
 * Chooses the sound of a Replay channel, the audio recorder key behind it, and the length and
 * blend of a dissolve. Nothing is kept between calls: each result follows from the arguments. Only
 * the blend writes, into the fresh picture it is given.
 */
#include "replay/playback_rules.h"

#include "model/replay_source.h"
#include "replay/replay_events.h"
#include "sources/video_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kvn {

namespace {
constexpr double kSpeedTolerance = 0.03;  // 1.02 keeps the sound, 1.03 does not
constexpr double kSlowestDissolveSpeed = 0.05;
}  // namespace

// The order of the tests matters: music covers sequences at any speed or direction, and live sound
// is left to channels outside a sequence.
ReplaySound replaySound(const ReplayChannel& channel, const ReplaySource& replay)
{
    const bool sequence = channel.sequenceActive;
    if (replay.music && !replay.musicFile.empty() && sequence)
        return ReplaySound::Music;
    if (replay.live && !sequence)
        return ReplaySound::Recorded;
    const double speed = channel.current ? channel.current->speed : replay.speed;
    // While an item is current, the replay's own reverse setting is ignored and the channel's
    // direction alone decides.
    const bool forward = channel.direction > 0 && (!replay.reverse || channel.current);
    if (channel.playing && forward && std::fabs(speed - 1.0) < kSpeedTolerance)
        return ReplaySound::Recorded;
    return ReplaySound::Silence;
}

int replayAudioKey(const std::string& audioSource, int shownCamera)
{
    if (shownCamera == kClipsCamera)
        return kClipsCamera;
    if (audioSource == "Follow")
        return std::clamp(shownCamera, 0, kClipsCamera - 1);
    if (audioSource.starts_with("Camera")) {
        // "Camera12" gives 12 and key 11; a name without a number reads as 0 and clamps to key 0.
        const long n = std::strtol(audioSource.c_str() + 6, nullptr, 10);
        return int(std::clamp(n - 1, 0L, long(kClipsCamera - 1)));
    }
    return -1;
}

double replayDissolveMs(const ReplaySource& replay, double itemSpeed)
{
    const TransitionSetting& t = replay.eventTransition;
    if (t.effect == "Cut" || !(t.duration > 0))
        return 0;
    // At speed 0.25 a 500 ms dissolve lasts 2000 ms; the floor also keeps speeds of zero or below
    // out of the division.
    return replay.matchSpeed ? t.duration / std::max(itemSpeed, kSlowestDissolveSpeed) : t.duration;
}

void replayBlend(VideoFrame& fresh, const VideoFrame& old, double c)
{
    // With c = 0.5, g is 128 and 200 over 100 becomes 150; a g of 0 or 256 gives exactly the old
    // or the fresh bytes.
    const int g = int(std::clamp(std::lround(c * 256.0), 0L, 256L));
    const bool nv12 = fresh.format == Nv12;
    const int chromaRows = (fresh.height + 1) / 2;
    const int chromaBytes = (fresh.width + 1) / 2 * (nv12 ? 2 : 1);
    const struct {
        int rows, bytes;
    } planes[3] = {{fresh.height, fresh.width}, {chromaRows, chromaBytes}, {chromaRows, chromaBytes}};
    for (int p = 0; p < (nv12 ? 2 : 3); ++p) {
        if (!fresh.planes[p] || !old.planes[p])
            continue;
        for (int y = 0; y < planes[p].rows; ++y) {
            std::uint8_t* to = fresh.planes[p] + std::ptrdiff_t(y) * fresh.strides[p];
            const std::uint8_t* from = old.planes[p] + std::ptrdiff_t(y) * old.strides[p];
            for (int x = 0; x < planes[p].bytes; ++x)
                to[x] = std::uint8_t((g * to[x] + (256 - g) * from[x]) >> 8);
        }
    }
}

}  // namespace kvn
