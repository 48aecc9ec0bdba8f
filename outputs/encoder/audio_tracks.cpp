/*
 * Splits a tap's interleaved channels into tracks: trackLayouts picks the tracks, and trackSample,
 * given the same tapChannels and channelMode, reads them one sample at a time.
 */
#include "outputs/encoder/audio_tracks.h"

#include <algorithm>
#include <cmath>

namespace kvn::enc {

namespace {
constexpr std::int64_t kMaxLatenessUs = 10'000'000;
}  // namespace

std::vector<TrackLayout> trackLayouts(int tapChannels, int channelMode)
{
    const int channels = std::max(1, tapChannels);
    if (channelMode == 1)
        return {TrackLayout{0, 2}};
    if (channelMode != 0)
        return {TrackLayout{0, channels}};
    std::vector<TrackLayout> tracks;
    // A mono tap still gets one stereo track, whose second channel trackSample leaves silent.
    for (int k = 0; k < std::max(1, channels / 2); ++k)
        tracks.push_back(TrackLayout{2 * k, 2});
    return tracks;
}

float trackSample(const float* frame, int tapChannels, int channelMode, const TrackLayout& track, int j)
{
    const int channels = std::max(1, tapChannels);
    if (channelMode == 1) {
        float sum = 0;
        // With three channels, j = 1 sums channels 1 and 2: index 3 is held to 2, so the odd
        // channel goes to both sides.
        for (int k = 0; 2 * k < channels; ++k)
            sum += frame[std::min(2 * k + j, channels - 1)];
        return sum;
    }
    const int channel = track.firstChannel + j;
    return channel < channels ? frame[channel] : 0.0f;
}

std::int64_t audioStartOffset(double offsetMs, std::int64_t clockStartUs, std::int64_t originUs)
{
    // A picture time far from the clock is a fault upstream; it must not
    // turn into minutes of silence.
    const std::int64_t lateUs = std::clamp<std::int64_t>(clockStartUs - originUs, -kMaxLatenessUs, kMaxLatenessUs);
    // 48 samples a millisecond: 20,000 us late gives 960 samples of silence.
    const std::int64_t lateSamples = lateUs * 48 / 1000;
    return std::llround(offsetMs * 48.0 + double(lateSamples));
}

}  // namespace kvn::enc
