// The named functions that ran, as the program's engine reports them to its
// function-call observers, for scripts that check what a control sent:
//   kvn.hook("calls.record")   starts (again) with an empty list
//   kvn.hook("calls")          [{"Function":…, "Value":…}, …] since then,
//                              with "Mix" too when the call named one
// Only calls that succeeded reach the observers.
#include "app/test_hooks.h"
#include "engine/engine_hooks.h"
#include "harness/harness_hooks.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

struct Recorder {
    bool installed = false;
    bool recording = false;
    nlohmann::json calls = nlohmann::json::array();
};

Recorder& recorder()
{
    static Recorder r;
    return r;
}

std::string startRecording(EngineHooks& engineHooks)
{
    Recorder& r = recorder();
    if (!r.installed) {
        r.installed = true;
        engineHooks.functionObservers.push_back([](const FunctionCall& call) {
            Recorder& r = recorder();
            if (!r.recording)
                return;
            nlohmann::json entry = {{"Function", call.function()}, {"Value", call.value()}};
            if (const std::string mix = call.param("Mix"); !mix.empty())
                entry["Mix"] = mix;
            r.calls.push_back(std::move(entry));
        });
    }
    r.recording = true;
    r.calls = nlohmann::json::array();
    return "ok";
}

}  // namespace

void harness::addCallRecorder(TestHookRegistry& hooks, EngineHooks& engineHooks)
{
    hooks.add({"calls.record", [&engineHooks](const std::string&) { return startRecording(engineHooks); }});
    hooks.add({"calls", [](const std::string&) { return recorder().calls.dump(); }});
}

}  // namespace kvn
