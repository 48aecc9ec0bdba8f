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
    void* p = std::aligned_alloc(32, 2 * kReturnBlockFrames * sizeof(float));
    if (!p)
        throw std::bad_alloc();
    std::memset(p, 0, 2 * kReturnBlockFrames * sizeof(float));
    return static_cast<float*>(p);
}

}  // namespace

std::string returnTapName(const std::vector<std::string>& inputKeys, const std::string& audioSource)
{
    std::string keys;
    for (const std::string& key : inputKeys)
        keys += (keys.empty() ? "" : ",") + key;
    const bool bus = audioSource.size() == 5 && audioSource.starts_with("Bus ") && audioSource[4] >= 'A' &&
                     audioSource[4] <= 'G';
    return "mm:" + keys + ":" + (bus ? audioSource[4] : 'M');
}

ReturnTapPass::ReturnTapPass() : floats_(alignedBlock(), &freeFloats) {}

ReturnTapPass::~ReturnTapPass() = default;

void ReturnTapPass::run(AudioRing& ring, const Send& send)
{
    const std::uint64_t waiting = ring.available();
    if (waiting > kReturnMostWaiting)
        ring.skip(waiting - kReturnKeptWaiting);
    for (;;) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(ring.available(), kReturnBlockFrames));
        if (count == 0)
            return;
        const std::size_t got = std::size_t(ring.read(floats_.get(), count));
        send(floats_.get(), got);
        if (count < kReturnBlockFrames)
            return;
    }
}

}  // namespace kvn
