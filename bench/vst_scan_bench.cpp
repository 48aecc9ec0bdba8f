// Describing Debian's 17 zam-plugins modules three ways in one run: each in
// a scan child (the real program, --vst-scan), each loaded in this process,
// and a pass over the folder whose records all come from a warm scan
// cache (the folder walk and the change times only). The child is the
// safe way; the cache is what every start after the first costs.
#include "audio/vst/module_search.h"
#include "audio/vst/scan_pass.h"
#include "audio/vst/scanner.h"
#include "bench/core_bench_main.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kvn::vst;

const std::vector<std::string> kFolders{"/usr/lib/vst3"};

std::vector<std::string> zamModules()
{
    std::vector<std::string> modules;
    for (const std::string& path : findModules(kFolders))
        if (path.find("/Za") != std::string::npos)
            modules.push_back(path);
    return modules;
}

void BM_VstScanInChildren(benchmark::State& state)
{
    setScanProgram(QStringLiteral(KVN_KAVREN_BIN));
    const std::vector<std::string> modules = zamModules();
    for (auto _ : state)
        for (const std::string& path : modules) {
            bool started = false;
            const ModuleRecord r = scanInChild(path, kScanTimeoutMs, started);
            if (!started || !r.ok)
                state.SkipWithError("a child scan failed");
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(modules.size()));
    state.counters["modules"] = double(modules.size());
}
BENCHMARK(BM_VstScanInChildren)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VstScanInProcess(benchmark::State& state)
{
    const std::vector<std::string> modules = zamModules();
    for (auto _ : state)
        for (const std::string& path : modules)
            if (!scanInProcess(path).ok)
                state.SkipWithError("an in-process scan failed");
    state.SetItemsProcessed(state.iterations() * std::int64_t(modules.size()));
}
BENCHMARK(BM_VstScanInProcess)->Unit(benchmark::kMillisecond);

void BM_VstScanWarmCache(benchmark::State& state)
{
    std::vector<ModuleRecord> cache;
    for (const std::string& path : findModules(kFolders)) {
        ModuleRecord r = scanInProcess(path);
        r.mtime = moduleMtime(path);
        cache.push_back(std::move(r));
    }
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const auto records = scanPass(kFolders, cache, false, cancel);
        if (!records || *records != cache)
            state.SkipWithError("a module was scanned again");
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(cache.size()));
}
BENCHMARK(BM_VstScanWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
