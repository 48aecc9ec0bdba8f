// Presets on the GUI thread (a 60p frame is 16.7 ms): saving a 200-input show
// (document built, written atomically and flushed) and opening it again
// (read, migrated, repaired, installed); and the memory a bundle's 1 GiB
// media entry costs while it is unpacked.
#include "core_bench_main.h"
#include "busy_show.h"
#include "model/folders.h"
#include "peak_memory.h"
#include "model/presets.h"
#include "model/store.h"
#include "platform/zip_archive.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace kvn;
using bench::peakRssKiB;
using bench::resetPeakRss;

QTemporaryDir* scratch;

void BM_SavePreset200(benchmark::State& state)
{
    Store store;
    Presets presets(store);
    store.state = bench::busyShow(200);
    const QString path = scratch->path() + "/busy.kavr";
    for (auto _ : state)
        presets.save(path);
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_SavePreset200)->Unit(benchmark::kMillisecond);

void BM_OpenPreset200(benchmark::State& state)
{
    Store store;
    Presets presets(store);
    store.state = bench::busyShow(200);
    const QString path = scratch->path() + "/open.kavr";
    presets.save(path);
    for (auto _ : state) {
        presets.open(path, false);
        benchmark::DoNotOptimize(store.state.inputs.data());
    }
}
BENCHMARK(BM_OpenPreset200)->Unit(benchmark::kMillisecond);

// A bundle whose one media entry is 1 GiB, made from a sparse file so that
// nothing big is committed or kept.
QString largeBundle()
{
    const QString media = scratch->path() + "/big.mov";
    const QString bundle = scratch->path() + "/Large.kavrz";
    if (QFile::exists(bundle))
        return bundle;
    QFile file(media);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(1) << 30))
        return {};
    file.close();
    ZipWriter zip;
    const bool ok = zip.create(bundle) && zip.addFileStored("media/0_big.mov", media) &&
                    zip.addBufferDeflated("preset.kavr", R"({"inputs": [{"source": {"path": "bundle:media/0_big.mov"}}]})") &&
                    zip.finish();
    QFile::remove(media);
    return ok ? bundle : QString();
}

void BM_UnpackLargeMedia(benchmark::State& state)
{
    const QString bundle = largeBundle();
    if (bundle.isEmpty()) {
        state.SkipWithError("cannot make the 1 GiB bundle");
        return;
    }
    long growth = 0;
    for (auto _ : state) {
        resetPeakRss();
        const long before = peakRssKiB();
        const std::string text = Presets::readBundle(bundle);
        growth = std::max(growth, peakRssKiB() - before);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 30);
    state.counters["peak_growth_MiB"] = double(growth) / 1024.0;
}
BENCHMARK(BM_UnpackLargeMedia)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    QTemporaryDir folder;
    scratch = &folder;
    setDataFolderOverride(folder.path() + "/data");
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
