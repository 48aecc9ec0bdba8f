/*
 * Builds the tap names of the return sound and carries that sound from an AudioRing to a sender in
 * blocks of stereo float. A pass first trims a backlog, then reads block by block into one buffer
 * that is reused, so the samples given to the sender are overwritten by the next block.
 */
#include "audio/return_tap.h"

#include "audio/audio_ring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kvn {

namespace {

void freeFloats(float* p) { std::free(p); }

float* alignedBlock()
{
    // aligned_alloc wants a size that is a multiple of the alignment: 2 × 960 × 4 = 7680 bytes,
    // 240 × 32.
    void* p = std::aligned_alloc(32, 2 * kReturnBlockFrames * sizeof(float));
    if (!p)
        throw std::bad_alloc();
    std::memset(p, 0, 2 * kReturnBlockFrames * sizeof(float));
    return static_cast<float*>(p);
}

}  // namespace

std::string mixMinusTapName(const std::vector<std::string>& inputKeys, char bus)
{
    std::string keys;
    // Keys "a" and "b" with bus 'A' give "mm:a,b:A"; no keys give "mm::A".
    for (const std::string& key : inputKeys)
        keys += (keys.empty() ? "" : ",") + key;
    return "mm:" + keys + ":" + bus;
}

std::string returnTapName(const std::vector<std::string>& inputKeys, const std::string& audioSource)
{
    const bool bus = audioSource.size() == 5 && audioSource.starts_with("Bus ") && audioSource[4] >= 'A' &&
                     audioSource[4] <= 'G';
    return mixMinusTapName(inputKeys, bus ? audioSource[4] : 'M');
}

// Capping keptWaiting at mostWaiting keeps the unsigned subtraction in run() from wrapping.
ReturnTapPass::ReturnTapPass(std::size_t mostWaiting, std::size_t keptWaiting)
    : mostWaiting_(mostWaiting), keptWaiting_(std::min(keptWaiting, mostWaiting)), floats_(alignedBlock(), &freeFloats)
{
}

ReturnTapPass::~ReturnTapPass() = default;

void ReturnTapPass::run(AudioRing& ring, const Send& send)
{
    const std::uint64_t waiting = ring.available();
    // With the defaults, 5000 waiting frames skip 3080 and keep 1920.
    if (waiting > mostWaiting_)
        ring.skip(waiting - keptWaiting_);
    const auto channels = std::size_t(ring.channels());
    if (channels != 2 && wide_.size() < kReturnBlockFrames * channels)
        wide_.resize(kReturnBlockFrames * channels);
    float* const stereo = floats_.get();
    for (;;) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(ring.available(), kReturnBlockFrames));
        if (count == 0)
            return;
        std::size_t got = 0;
        if (channels == 2) {
            got = std::size_t(ring.read(stereo, count));
        } else {
            got = std::size_t(ring.read(wide_.data(), count));
            for (std::size_t i = 0; i < got; ++i) {
                const float* frame = wide_.data() + i * channels;
                stereo[2 * i] = frame[0];
                stereo[2 * i + 1] = channels > 1 ? frame[1] : frame[0];
            }
        }
        send(stereo, got);
        // A short block means the ring was drained: 2000 frames go out as 960, 960 and 80.
        if (count < kReturnBlockFrames)
            return;
    }
}

}  // namespace kvn
