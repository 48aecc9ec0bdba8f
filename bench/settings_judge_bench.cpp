// The judge of the settings that decide who may call or where files go, on
// a call that changes a setting: the same function through the same gate
// and engine, asked from the LAN (the judge keeps the guarded settings and
// puts back any the call moved) beside asked by this user's own program on TCP
// (the judge lets it pass), on a busy machine's settings (busy_settings.h)
// with a vendor settings file kept whole.
#include "bench_main.h"
#include "busy_settings.h"
#include "busy_show.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "model/settings_judge.h"
#include "model/store.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <memory>

namespace {

// A vendor settings file kept whole and OSC on, beside the busy machine's.
kvn::AppSettings busySettings()
{
    kvn::AppSettings s = kvn::bench::busySettings();
    s.ext.editObject()["vmixConfig"] = kvn::Json{{"text", std::string(80000, 'x')}, {"bom", false}};
    s.ext.editObject()["osc"] = kvn::Json{{"enabled", true}, {"port", 9000}};
    return s;
}

struct JudgeRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;

    JudgeRig()
    {
        store.state = kvn::bench::busyShow(20);
        store.renumberInputs();
        store.settings = busySettings();
        store.setSettingsSaveDelay(3600000);  // the save is no part of the call
        engine = std::make_unique<kvn::Engine>(store);
        // A call that sets one setting nobody guards, as an output's source does.
        kvn::functionRegistry().add("Bench", {{.name = "BenchSetOutput2",
                                               .run = [](kvn::FunctionContext& c) {
                                                   c.engine.store().patchSettings([&c](kvn::AppSettings& s) {
                                                       s.outputs.slots[1].source = c.call.value();
                                                   });
                                               }}});
    }
    ~JudgeRig() { kvn::functionRegistry().remove("BenchSetOutput2"); }
};

JudgeRig* theRig = nullptr;

void callAs(benchmark::State& state, const kvn::Caller& caller)
{
    JudgeRig& rig = *theRig;
    const kvn::FunctionCall calls[] = {kvn::makeFunctionCall("BenchSetOutput2", {}, "Input1"),
                                       kvn::makeFunctionCall("BenchSetOutput2", {}, "Input2")};
    std::size_t n = 0;
    for (auto _ : state)
        rig.engine->execute(calls[n++ & 1], caller);
    if (rig.store.settings.outputs.slots[1].source.rfind("Input", 0) != 0 || rig.store.settings.web.password != "web password")
        state.SkipWithError("the call did not set the output, or changed the password");
}

void BM_SettingCallFromTheLan(benchmark::State& state)
{
    callAs(state, kvn::Caller{.origin = kvn::CallOrigin::Tcp, .peer = "10.77.0.2"});
}
BENCHMARK(BM_SettingCallFromTheLan)->Unit(benchmark::kMicrosecond);

void BM_SettingCallFromThisUser(benchmark::State& state)
{
    callAs(state, kvn::Caller{.origin = kvn::CallOrigin::Tcp, .peer = "127.0.0.1", .thisUser = true});
}
BENCHMARK(BM_SettingCallFromThisUser)->Unit(benchmark::kMicrosecond);

// What the judge takes of the settings before a patch from elsewhere.
void BM_GuardedSnapshot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::GuardedSettings(theRig->store.settings));
}
BENCHMARK(BM_GuardedSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, theRig, [] { return std::make_unique<JudgeRig>(); });
}
