// The reference texts of every catalogue name, as the Select Function
// dialog shows them one name at a time, in one run (aim: under 10 ms for
// all), beside the floor of a plain lookup of every name's built-in help.
// The catalogue is the engine's, so both walk the same names.
// One gutter refresh of the script editor's CodeEdit scrolled to the middle
// of 10,000 lines (aim: under 2 ms), beside the same refresh over 10 lines:
// painting visits only the visible lines, so the two should be alike.
#include "app/function_catalog.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/controls/code_edit.h"
#include "ui/controls/function_reference.h"

#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const std::vector<kvn::FunctionInfo>& catalogue()
{
    static kvn::Store store;
    static const auto engine = std::make_unique<kvn::Engine>(store);
    return kvn::functionCatalog();
}

void BM_ReferenceTextsOfEveryName(benchmark::State& state)
{
    const auto& names = catalogue();
    for (auto _ : state)
        for (const kvn::FunctionInfo& info : names)
            benchmark::DoNotOptimize(kvn::functionReferenceText(info.name));
    state.counters["names"] = double(names.size());
}
BENCHMARK(BM_ReferenceTextsOfEveryName)->Unit(benchmark::kMillisecond);

void BM_DescriptionLookupFloor(benchmark::State& state)
{
    const auto& names = catalogue();
    for (auto _ : state)
        for (const kvn::FunctionInfo& info : names)
            benchmark::DoNotOptimize(kvn::functionDescription(info.name));
    state.counters["names"] = double(names.size());
}
BENCHMARK(BM_DescriptionLookupFloor)->Unit(benchmark::kMillisecond);

void gutterRefresh(benchmark::State& state, int lines)
{
    kvn::CodeEdit edit;
    edit.resize(900, 600);
    QString text;
    for (int n = 0; n < lines; ++n)
        text += QStringLiteral("    API.Function(\"Cut\", Input:=\"%1\")\n").arg(n);
    edit.setPlainText(text);
    edit.show();
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
    QWidget* gutter = edit.gutter();
    QImage image(gutter->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        gutter->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = double(edit.blockCount());
}

void BM_GutterRefresh10000Lines(benchmark::State& state) { gutterRefresh(state, 10000); }
BENCHMARK(BM_GutterRefresh10000Lines)->Unit(benchmark::kMillisecond);

void BM_GutterRefresh10LinesFloor(benchmark::State& state) { gutterRefresh(state, 10); }
BENCHMARK(BM_GutterRefresh10LinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace
