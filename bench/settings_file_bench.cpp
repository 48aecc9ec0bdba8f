// Loading and saving a well-filled settings.json: read, unseal, normalise;
// seal, write with a private atomic replace.
#include "core_bench_main.h"
#include "busy_settings.h"
#include "model/settings_file.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void BM_SettingsReadNormaliseWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    kvn::writeSettingsFile(path, kvn::bench::busySettings());
    for (auto _ : state) {
        kvn::AppSettings s;
        if (kvn::readSettingsFile(path, kvn::bench::kDocuments, s) != kvn::SettingsRead::Loaded ||
            !kvn::writeSettingsFile(path, s))
            state.SkipWithError("settings.json failed");
    }
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(BM_SettingsReadNormaliseWrite)->Unit(benchmark::kMillisecond);

void BM_SettingsRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    kvn::writeSettingsFile(path, kvn::bench::busySettings());
    for (auto _ : state) {
        kvn::AppSettings s;
        benchmark::DoNotOptimize(kvn::readSettingsFile(path, kvn::bench::kDocuments, s));
    }
}
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The seal key goes into a throw-away config folder, never the user's.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
