#pragma once
// How a tap's channels become audio tracks, and where the first tap sample
// lands against the picture timeline. Pure functions of the encode thread.
#include <cstdint>
#include <vector>

namespace kvn::enc {

struct TrackLayout {
    int firstChannel = 0;  // the tap channel of the track's first channel
    int channels = 2;
};

// channelMode 0: one stereo track per channel pair; 1: one stereo track
// folded from every channel; anything else: one track of every channel.
std::vector<TrackLayout> trackLayouts(int tapChannels, int channelMode);

// Sample of track channel `j` from one interleaved tap frame; a channel past
// the tap's is silent, except that folding reads the last channel instead.
float trackSample(const float* frame, int tapChannels, int channelMode, const TrackLayout& track, int j);

// Frames of silence to put first (positive) or tap frames to drop
// (negative) so that the sound taken at `clockStartUs` lines up with the
// picture captured at `originUs`, shifted by `offsetMs`.
std::int64_t audioStartOffset(double offsetMs, std::int64_t clockStartUs, std::int64_t originUs);

}  // namespace kvn::enc
