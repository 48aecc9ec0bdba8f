#pragma once
// An audio tap host without an audio engine: the test writes the taps.
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kvn::test {

class FakeTaps : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        taps.push_back(std::make_shared<AudioTap>(name, channels));
        return taps.back();
    }
    void removeTap(const std::shared_ptr<AudioTap>& tap) override
    {
        taps.erase(std::remove(taps.begin(), taps.end(), tap), taps.end());
    }
    std::shared_ptr<AudioTap> find(const std::string& name) const
    {
        for (const auto& tap : taps)
            if (tap->source == name)
                return tap;
        return nullptr;
    }
    std::vector<std::shared_ptr<AudioTap>> taps;
};

// Writes `frames` frames of `value` on every channel into a tap.
inline void feed(AudioTap& tap, int frames, float value)
{
    std::vector<float> block(std::size_t(frames) * std::size_t(tap.channels), value);
    tap.ring.write(block.data(), std::uint64_t(frames));
}

}  // namespace kvn::test
