#pragma once
// The sound of the participant streams as the inputs take it: 48 kHz
// interleaved stereo float, converted from the plug-in's signed 16-bit
// blocks (8 to 96 kHz, mono or stereo) with one resampler per stream, made
// again only when the stream's rate or channel count changes. One object
// per reader thread; it lives and dies with that thread.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace kvn::zoom {

struct AudioBlock;

class AudioConverters {
public:
    AudioConverters();
    ~AudioConverters();
    AudioConverters(const AudioConverters&) = delete;
    AudioConverters& operator=(const AudioConverters&) = delete;

    // The block as 48 kHz stereo float samples (frames × 2); empty when the
    // converter could not be made (the next block tries again) or nothing
    // came out yet. Valid until the next call for the stream.
    std::span<const float> convert(const AudioBlock& block);
    // Resamplers made so far, over every stream.
    int resamplersMade() const { return made_; }

private:
    struct Converter;
    std::map<std::uint32_t, std::unique_ptr<Converter>> converters_;
    std::vector<std::int16_t> aligned_;  // the block's samples, copied aligned
    int made_ = 0;
};

}  // namespace kvn::zoom
