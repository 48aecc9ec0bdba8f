#pragma once
// An audio engine's taps for the senders' tests: the one tap made, written
// by the test in place of the mix thread, and whether it was taken out.
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"

#include <memory>
#include <string>

namespace kvn::test {

class FakeTaps final : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        tap = std::make_shared<AudioTap>(name, channels);
        return tap;
    }
    void removeTap(const std::shared_ptr<AudioTap>& removed) override { removedTap = removed == tap; }
    std::shared_ptr<AudioTap> tap;
    bool removedTap = false;
};

}  // namespace kvn::test
