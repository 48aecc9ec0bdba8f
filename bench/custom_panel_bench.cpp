// The custom input's control panel with 50 controls (knobs, sliders,
// numbers, texts and choices, five groups): a refresh after a change of
// values only, which moves the existing widgets, beside one after a change
// of the control list, which builds them anew. Both take the deferred
// deletions of the turn.
#include <nlohmann/json.hpp>  // before the headers that hold JSON values

#include "model/production_state.h"
#include "model/store.h"
#include "sources/custom/control_widgets.h"
#include "sources/custom/custom_params.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace kvn;
using namespace kvn::custom;

const std::string kKey = "bench-panel";

Json fiftyControls(const std::string& labelSuffix)
{
    const char* kinds[] = {"knob", "slider", "number", "text", "choice"};
    Json list = Json::array();
    for (int i = 0; i < 50; ++i)
        list.push_back({{"name", "c" + std::to_string(i)},
                        {"type", kinds[i % 5]},
                        {"label", "Control " + std::to_string(i) + labelSuffix},
                        {"group", "g" + std::to_string(i / 10)},
                        {"min", 0},
                        {"max", 10},
                        {"options", {"a", "b", "c"}}});
    return list;
}

void prepare()
{
    Store::instance().patch(
        [](ProductionState& s) {
            s.inputs.clear();
            InputState input;
            input.key = kKey;
            input.type = "Custom";
            s.inputs.push_back(input);
        },
        true);
    patch(kKey, Json{{"controls", fiftyControls("")}}, true);
}

void BM_PanelRefresh(benchmark::State& state)
{
    prepare();
    ControlPanel panel(kKey, nullptr);
    int n = 0;
    for (auto _ : state) {
        patch(kKey, Json{{"values", {{"c0", double(++n % 10)}}}}, false);
        panel.refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PanelRefresh)->Unit(benchmark::kMicrosecond);

void BM_PanelRebuild(benchmark::State& state)
{
    prepare();
    ControlPanel panel(kKey, nullptr);
    int n = 0;
    for (auto _ : state) {
        patch(kKey, Json{{"controls", fiftyControls(++n % 2 ? " " : "")}}, false);
        panel.refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PanelRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
