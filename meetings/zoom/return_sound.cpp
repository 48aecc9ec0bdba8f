#include "meetings/zoom/return_sound.h"

#include "audio/audio_ring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace kvn::zoom {

namespace {

void freeFloats(float* p) { std::free(p); }

float* alignedFloats(std::size_t count)
{
    void* p = std::aligned_alloc(32, count * sizeof(float));
    if (!p)
        throw std::bad_alloc();
    return static_cast<float*>(p);
}

}  // namespace

std::string returnTapName(const std::vector<std::string>& zoomKeys, const std::string& audioSource)
{
    std::string keys;
    for (const std::string& key : zoomKeys)
        keys += (keys.empty() ? "" : ",") + key;
    const bool bus = audioSource.size() == 5 && audioSource.starts_with("Bus ") && audioSource[4] >= 'A' &&
                     audioSource[4] <= 'G';
    return "mm:" + keys + ":" + (bus ? audioSource[4] : 'M');
}

void toSigned16(const float* in, std::int16_t* out, std::size_t samples)
{
    for (std::size_t i = 0; i < samples; ++i) {
        const long value = std::lround(double(in[i]) * 32767.0);
        out[i] = std::int16_t(std::clamp(value, -32768L, 32767L));
    }
}

ReturnSoundPass::ReturnSoundPass()
    : floats_(alignedFloats(2 * kKeptWaiting), &freeFloats), samples_(new std::int16_t[2 * kKeptWaiting])
{
}

ReturnSoundPass::~ReturnSoundPass() = default;

void ReturnSoundPass::run(AudioRing& ring, const Send& send)
{
    const std::uint64_t waiting = ring.available();
    if (waiting > kMostWaiting)
        ring.skip(waiting - kKeptWaiting);
    for (;;) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(ring.available(), kBlockFrames));
        if (count == 0)
            return;
        const std::size_t got = std::size_t(ring.read(floats_.get(), count));
        toSigned16(floats_.get(), samples_.get(), got * 2);
        send(samples_.get(), got);
        if (count < kBlockFrames)
            return;
    }
}

}  // namespace kvn::zoom
