#pragma once
// What the tests of the Auto Director, Audio Ducking and their windows
// share: a production of plain inputs, and the audio engine's side as
// injected levels and the ducking gains it was handed.
#include "model/input_state.h"
#include "model/store.h"
#include "production/automation/ducking.h"

#include <initializer_list>
#include <map>
#include <string>

namespace kvn::automation::test {

// Replaces the production's inputs (and its Output) by one input per key,
// numbered in order and titled by its key.
inline void useInputs(Store& store, std::initializer_list<const char*> keys)
{
    store.state.inputs.clear();
    store.state.active.reset();
    for (const char* key : keys) {
        InputState& input = store.state.inputs.emplace_back();
        input.key = key;
        input.title = key;
        input.number = int(store.state.inputs.size());
    }
}

struct FakeAudio {
    std::map<std::string, double> levels;  // linear pre-fader peaks by input key
    std::map<std::string, float> gains;    // the ducking gains the audio engine holds
    int setDuckCalls = 0;

    double level(const std::string& key) const
    {
        const auto it = levels.find(key);
        return it == levels.end() ? 0.0 : it->second;
    }
    DuckProbe duckProbe()
    {
        DuckProbe probe;
        probe.inputLevel = [this](const std::string& key) { return level(key); };
        probe.setDuck = [this](const std::string& key, float gain) {
            ++setDuckCalls;
            if (gain == 1.0f)
                gains.erase(key);
            else
                gains[key] = gain;
        };
        probe.duckGain = [this](const std::string& key) {
            const auto it = gains.find(key);
            return it == gains.end() ? 1.0f : it->second;
        };
        return probe;
    }
};

}  // namespace kvn::automation::test
