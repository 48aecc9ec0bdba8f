// Engine functions a control surface or script sends many times a second,
// in a busy 100-input show: "SetText" addressing a field by its base name
// among ten fields (a data feed updating a lower third). No GPU needed: the
// function only patches the show. Digital PTZ is measured in ptz_bench.
#include "bench_main.h"
#include "busy_show.h"
#include "engine/engine.h"
#include "model/store.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kInputs = 100;
constexpr int kTitleFields = 10;

struct FunctionsRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::string title;  // ten fields, the addressed one last

    FunctionsRig()
    {
        store.state = kvn::bench::busyShow(kInputs);
        store.renumberInputs();
        engine = std::make_unique<kvn::Engine>(store);
        for (kvn::InputState& input : store.state.inputs) {
            if (input.type == "Title")
                title = input.key;  // the last one
        }
        kvn::InputState& lowerThird = *store.inputByKey(title);
        lowerThird.gt = kvn::TitleState{};
        for (int i = 0; i < kTitleFields; ++i) {
            kvn::TitleField field;
            field.name = i + 1 < kTitleFields ? "Line" + std::to_string(i + 1) + ".Text" : "Headline";
            lowerThird.gt->fields.push_back(field);
        }
    }
};

FunctionsRig* theRig = nullptr;

void BM_SetTextByBaseName(benchmark::State& state)
{
    FunctionsRig& rig = *theRig;
    kvn::FunctionCall call = kvn::makeFunctionCall("SetText", rig.title, "Breaking news");
    call.params["SelectedName"] = "Headline.Text";
    for (auto _ : state)
        rig.engine->execute(call);
    if (rig.store.inputByKey(rig.title)->gt->fields.back().value != "Breaking news")
        state.SkipWithError("the field was not set");
}
BENCHMARK(BM_SetTextByBaseName)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, theRig, [] { return std::make_unique<FunctionsRig>(); });
}
