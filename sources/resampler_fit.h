#pragma once
// Keeping a resampler fit for the frames it gets: a stream's sound may
// change on the way (channels, rate or sample format, as broadcasts do at
// a break), and a frame the resampler's input does not describe would be
// read past its planes. The output (layout, format, rate) stays as it was
// made.
struct AVFrame;
struct SwrContext;

namespace kvn {

// What a resampler was made for.
struct ResamplerInput {
    int format = -1;
    int rate = 0;
    int channels = 0;
};

// Whether `resampler` takes `frame`, made anew for the frame's input (to
// the same output) when that changed; false (the frame to be dropped)
// when the frame describes no sound it can take.
bool fitResampler(SwrContext*& resampler, ResamplerInput& input, const AVFrame& frame);

}  // namespace kvn
