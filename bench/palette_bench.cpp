// The command palette's search on one keystroke over 1,000 inputs (10,000
// input rows) and 700 functions, and the matcher alone on 12,000 labels
// beside a plain case-insensitive substring filter of the same labels (the
// floor: no scoring).
#include "core_bench_main.h"
#include "app/function_catalog.h"
#include "model/input_state.h"
#include "ui/palette/fuzzy_match.h"
#include "ui/palette/palette_search.h"
#include "ui/palette/palette_sources.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The input rows come first in items, one per input and action, followed by one row per function.
// The catalog is kept as well because the search takes it beside the rows.
struct PaletteRig {
    std::vector<kvn::FunctionInfo> catalog;
    std::vector<kvn::PaletteItem> items;

    PaletteRig()
    {
        const kvn::PaletteSources sources;
        const char* words[] = {"Camera", "Wide", "Stage", "Left", "Lectern", "Screen", "Audience", "Guest"};
        for (int n = 1; n <= 1000; ++n) {
            kvn::InputState input;
            input.key = "key" + std::to_string(n);
            input.number = n;
            // The two words repeat every 64 inputs and the number keeps titles distinct: n = 8
            // gives "Camera Wide 8", which the query "cam wi" is meant to find, and so does n = 72
            // with its own number.
            input.title = std::string(words[n % 8]) + " " + words[(n / 8) % 8] + " " + std::to_string(n);
            input.type = "Colour";
            for (const kvn::PaletteInputAction& action : kvn::paletteInputActions())
                items.push_back(kvn::makeInputItem(sources, input, action));
        }
        const char* verbs[] = {"Set", "Start", "Stop", "Toggle", "Show", "Select", "Reset"};
        // Seven verbs and eight words make 56 pairs, and f / 56 numbers each round, so no name
        // occurs twice: f = 57 gives "StartCameraVolume1".
        for (int f = 0; f < 700; ++f)
            catalog.push_back({std::string(verbs[f % 7]) + words[(f / 7) % 8] + "Volume" + std::to_string(f / 56),
                               "Audio", ""});
        for (const kvn::FunctionInfo& function : catalog)
            items.push_back(kvn::makeFunctionItem(function));
    }
};

// The rig is built before the loop, so only the search is timed.
void BM_PaletteKeystroke(benchmark::State& state)
{
    PaletteRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::searchPalette(rig.items, QStringLiteral("cam wi"), rig.catalog, nullptr, {}, {}));
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMillisecond);

QStringList labels12000()
{
    PaletteRig rig;
    QStringList labels;
    // The rig has fewer rows than 12,000 (10,000 for inputs and 700 for functions), so the index
    // wraps and the first 1,300 labels occur twice.
    for (int i = 0; labels.size() < 12000; ++i)
        labels << rig.items[std::size_t(i) % rig.items.size()].label;
    return labels;
}

void BM_FuzzyMatchAll12000(benchmark::State& state)
{
    const QStringList labels = labels12000();
    // The two words of the keystroke benchmark's query, already split, so this times matching
    // without the rest of the search.
    const QStringList terms{QStringLiteral("cam"), QStringLiteral("wi")};
    for (auto _ : state) {
        int matched = 0;
        for (const QString& label : labels)
            matched += kvn::fuzzyMatchAll(terms, label).matched ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_FuzzyMatchAll12000)->Unit(benchmark::kMillisecond);

// The floor: every term as a plain substring, ignoring case.
void BM_SubstringFilter12000(benchmark::State& state)
{
    // The same labels and terms as the fuzzy benchmark, so the two times compare directly.
    const QStringList labels = labels12000();
    const QStringList terms{QStringLiteral("cam"), QStringLiteral("wi")};
    for (auto _ : state) {
        int matched = 0;
        // The second term is looked for only in labels that hold the first, and a label counts
        // once when both are found.
        for (const QString& label : labels)
            matched += label.contains(terms[0], Qt::CaseInsensitive) && label.contains(terms[1], Qt::CaseInsensitive);
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_SubstringFilter12000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
