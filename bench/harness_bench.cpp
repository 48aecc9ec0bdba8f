// What one scripted function call costs the harness: "kvn.exec" called from
// a test script (script engine, meta-call, function call, dispatch) and the
// same call made from C++, against a module function that does nothing, so
// the figures are the harness's own share. Also the state read a script
// makes after most calls.
#include "core_bench_main.h"
#include "engine/engine.h"
#include "harness/test_api.h"
#include "model/function_registry.h"
#include "model/input_defaults.h"
#include "model/store.h"

#include <QJSEngine>
#include <benchmark/benchmark.h>

namespace {

using namespace kvn;

void installNoOpFunction()
{
    static const bool installed = [] {
        functionRegistry().add("Bench", {{.name = "__BenchNoOp",
                                          .runCall = [](const FunctionCall&) {},
                                          .role = FunctionRole::Hidden}});
        return true;
    }();
    (void)installed;
}

struct Script {
    QJSEngine engine;
    TestApi* api = new TestApi(&engine, Engine::instance());

    Script()
    {
        installNoOpFunction();
        QJSEngine::setObjectOwnership(api, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("kvn"), engine.newQObject(api));
    }
};

// The process's show with `count` colour inputs.
void showOfColours(int count)
{
    Store::instance().patch(
        [count](ProductionState& show) {
            show.inputs.clear();
            for (int i = 0; i < count; ++i)
                show.inputs.push_back(makeInput("Colour", {}, "Input " + std::to_string(i + 1), {}, show.inputs));
        },
        true);
}

void BM_ExecFromScript(benchmark::State& state)
{
    Script script;
    QJSValue call = script.engine.evaluate(QStringLiteral("(function () { return kvn.exec('__BenchNoOp'); })"));
    for (auto _ : state)
        benchmark::DoNotOptimize(call.call());
}
BENCHMARK(BM_ExecFromScript);

void BM_ExecFromCpp(benchmark::State& state)
{
    Script script;
    const QString name = QStringLiteral("__BenchNoOp");
    for (auto _ : state)
        benchmark::DoNotOptimize(script.api->exec(name));
}
BENCHMARK(BM_ExecFromCpp);

// kvn.state() parsed by the script, on a show of `range` inputs.
void BM_StateReadFromScript(benchmark::State& state)
{
    Script script;
    showOfColours(int(state.range(0)));
    QJSValue read = script.engine.evaluate(QStringLiteral("(function () { return JSON.parse(kvn.state()); })"));
    for (auto _ : state)
        benchmark::DoNotOptimize(read.call());
}
BENCHMARK(BM_StateReadFromScript)->Arg(10)->Arg(100);

// The same show's text alone, as kvn.state() writes it.
void BM_StateText(benchmark::State& state)
{
    Script script;
    showOfColours(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(script.api->state());
    state.counters["bytes"] = double(script.api->state().size());
}
BENCHMARK(BM_StateText)->Arg(10)->Arg(100);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
