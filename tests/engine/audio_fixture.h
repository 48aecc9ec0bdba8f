#pragma once
// The engine with its real audio engine on the null sound devices, mixed
// block by block: inputs whose sources play a constant level, and taps read
// back by name.
#include "engine_fixture.h"
#include "model/audio_processing.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace kvn {
struct AudioTap;
}

namespace kvn::test {

// The level of the test tone: -18 dBFS.
constexpr double kToneLevel = 0.12589;

// A plug-in slot of a chain.
PluginSlot pluginSlot(const std::string& name, bool enabled = true);

class AudioFixture : public EngineFixture {
protected:
    void SetUp() override;

    // An input whose source plays `level` on both channels; in the mix from now on.
    std::string soundingInput(const std::string& title, float level);
    // Runs a function call, then the store's change reactions and a frame
    // (which publishes the new mix).
    void run(const std::string& function, const std::string& input = {}, const std::string& value = {});
    // The error text of a function call, empty when it succeeds.
    std::string errorOf(const std::string& function, const std::string& input, const std::string& value);
    // Mixes `blocks` blocks, each source delivering one block before each.
    void mix(int blocks = 3);
    // A tap that receives from the next block on.
    std::shared_ptr<AudioTap> tap(const std::string& name);

    // What a tap received, drained: the peak of its last block (left and
    // right) and the RMS of its left channel over everything received.
    struct Heard {
        std::array<float, 2> lastPeak{};
        double rms = 0;
    };
    static Heard drain(AudioTap& tap);
    // The last block's peak of the tap, left channel (after a fresh mix).
    float level(const std::shared_ptr<AudioTap>& tap);

private:
    std::map<std::string, float> levels_;
};

}  // namespace kvn::test
