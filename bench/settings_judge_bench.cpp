// The judge of the settings that decide who may call or where files go, on
// a call that changes a setting: the same function through the same gate
// and engine, asked from the LAN (the judge copies the settings and puts
// the guarded ones back) beside asked by this user's own program on TCP
// (the judge lets it pass). A busy machine's settings: 300 shortcuts, 100
// activators, 20 scripts, a vendor settings file kept whole.
#include "bench_main.h"
#include "busy_show.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/default_settings.h"
#include "model/function_registry.h"
#include "model/settings_judge.h"
#include "model/store.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <memory>

namespace {

const std::string kDocuments = "/home/user/Documents";

kvn::AppSettings busySettings()
{
    kvn::AppSettings s = kvn::defaultSettings(kDocuments);
    s.normalize(kDocuments);
    s.web.password = "operator";
    for (int i = 0; i < 300; ++i) {
        kvn::Shortcut sc;
        sc.id = "shortcut-" + std::to_string(i);
        sc.key = "F" + std::to_string(i % 12 + 1);
        sc.fn = "Cut";
        s.shortcuts.push_back(sc);
    }
    for (int i = 0; i < 100; ++i) {
        kvn::Activator a;
        a.id = "activator-" + std::to_string(i);
        a.event = "InputPreview";
        s.activators.push_back(a);
    }
    for (int i = 0; i < 20; ++i)
        s.scripts.push_back({"script-" + std::to_string(i), "Script " + std::to_string(i), std::string(4000, 'x'), false});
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
    if (rig.store.settings.outputs.slots[1].source.rfind("Input", 0) != 0 || rig.store.settings.web.password != "operator")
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
