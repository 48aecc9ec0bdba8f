// The ducker on the process engine, its three named functions and its
// status document.
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "production/automation/automation.h"
#include "production/automation/ducking.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace kvn::automation {

namespace {

// Connects the ducker to the running engine and offers it to the outside. The probe built here is
// what Ducker::instance() measures and sets gains through; the named functions switch that ducker
// on and off, and the status document reports it as JSON. The names in this table must match the
// strings handleDuckingFunction compares, as a registered name it does not know would do nothing.
constexpr NamedFunctionRow kDuckFunctions[] = {
    {"DuckingOn", "Turn Audio Ducking (lower music while microphones are active) on."},
    {"DuckingOff", "Turn Audio Ducking off (all ducked inputs return to their fader level)."},
    {"DuckingOnOff", "Toggle Audio Ducking on or off."},
};

// Rounds to a multiple of unit: -35.27 with 0.1 becomes -35.3.
double roundedTo(double v, double unit) { return std::round(v / unit) * unit; }

std::string ruleTitles(const Store& store, const std::vector<std::string>& keys)
{
    if (keys.empty())
        return "(none)";
    std::string out;
    // Keys keep their stored order, and a key without an input still shows up, so a summary
    // reveals a stale rule.
    for (const std::string& key : keys) {
        if (!out.empty())
            out += ", ";
        const InputState* input = store.inputByKey(key);
        out += input ? input->title : "(missing)";
    }
    return out;
}

}  // namespace

DuckProbe engineDuckProbe()
{
    DuckProbe probe;
    probe.inputLevel = [](const std::string& key) { return inputLevel(Engine::instance(), key); };
    probe.setDuck = [](const std::string& key, float gain) {
        // The audio engine is asked for on each call because it may be absent. A gain is then
        // dropped, and duckGain reports 1, which means not ducked.
        if (AudioEngine* audio = Engine::instance().devices().audioEngine())
            audio->setDuck(key, gain);
    };
    probe.duckGain = [](const std::string& key) {
        AudioEngine* audio = Engine::instance().devices().audioEngine();
        return audio ? audio->duckGain(key) : 1.0f;
    };
    return probe;
}

Ducker& Ducker::instance()
{
    // Built on the first call with no rules and its timer stopped; load() has to be called to read
    // the show's rules.
    static Ducker ducker(Store::instance(), engineDuckProbe());
    return ducker;
}

bool handleDuckingFunction(Ducker& ducker, const std::string& name)
{
    if (name == "DuckingOn") {
        // Reloading first matters twice: the stored document may already be active, and saving old
        // rules over it would lose the change.
        ducker.reloadIfChanged();
        if (!ducker.active) {
            ducker.active = true;
            ducker.save();
            // Without this the gain computer would stay stopped, unless an open window already
            // keeps it running.
            ducker.updateTimer();
        }
    } else if (name == "DuckingOff") {
        ducker.setActive(false);
    } else if (name == "DuckingOnOff") {
        ducker.setActive(!ducker.active);
    } else {
        return false;
    }
    return true;
}

std::string ruleSummary(const Store& store, const DuckRule& rule)
{
    return ruleTitles(store, rule.triggers) + "  \u2192  " + ruleTitles(store, rule.targets);
}

std::vector<FunctionRegistration> duckingFunctions(Ducker& ducker)
{
    // The functions hold a reference, so the ducker must outlive their registration.
    return namedFunctions(kDuckFunctions, [&ducker](const std::string& name) { handleDuckingFunction(ducker, name); });
}

std::string duckingStatus(const Ducker& ducker)
{
    const Store& store = ducker.store();
    Json rules = Json::array();
    for (const DuckRule& rule : ducker.rules) {
        // A rule that has not been through a tick yet has no entry and is reported with the
        // defaults, -120 dB and no reduction.
        const auto it = ducker.runtime.find(rule.id);
        const DuckRuntime state = it == ducker.runtime.end() ? DuckRuntime{} : it->second;
        rules.push_back({{"id", rule.id},
                         {"name", rule.name},
                         {"enabled", rule.enabled},
                         {"summary", ruleSummary(store, rule)},
                         {"threshold", rule.threshold},
                         {"depth", rule.depth},
                         {"triggerLevel", roundedTo(state.level, 0.1)},
                         {"gainReduction", roundedTo(state.reduction, 0.01)},
                         {"ducking", state.ducking}});
    }
    Json gains = Json::object();
    Json meters = Json::object();
    // Gains come from the probe, not from the ducker's own record, and list only inputs whose gain
    // differs from 1. Meters list each input when the probe can measure.
    for (const InputState& input : store.state.inputs) {
        const float gain = ducker.probe().duckGain ? ducker.probe().duckGain(input.key) : 1.0f;
        if (gain != 1.0f)
            gains[input.key] = gain;
        if (ducker.probe().inputLevel)
            meters[input.key] = ducker.probe().inputLevel(input.key);
    }
    return dumpJson(Json{{"active", ducker.active}, {"rules", std::move(rules)}, {"gains", gains}, {"meters", meters}});
}

}  // namespace kvn::automation
