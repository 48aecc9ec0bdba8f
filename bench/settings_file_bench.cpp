// Loading and saving a well-filled settings.json: read, unseal, normalise;
// seal, write with a private atomic replace.
#include "core_bench_main.h"
#include "model/default_settings.h"
#include "model/settings_file.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

const std::string kDocuments = "/home/user/Documents";

// A busy machine: 300 shortcuts, 100 activators, 20 scripts, 3 streaming
// profiles with keys, SRT passphrases.
kvn::AppSettings fullSettings()
{
    kvn::AppSettings s = kvn::defaultSettings(kDocuments);
    s.normalize(kDocuments);
    s.web.password = "web password";
    s.web.callToken = "relay token";
    for (int i = 0; i < 300; ++i) {
        kvn::Shortcut sc;
        sc.id = "shortcut-" + std::to_string(i);
        sc.key = "F" + std::to_string(i % 12 + 1);
        sc.fn = "Cut";
        sc.input = std::to_string(i % 20 + 1);
        sc.midi = kvn::MidiTrigger{1, i % 128, "Note"};
        s.shortcuts.push_back(sc);
    }
    for (int i = 0; i < 100; ++i) {
        kvn::Activator a;
        a.id = "activator-" + std::to_string(i);
        a.event = "InputPreview";
        a.noteFrom = a.noteTo = i;
        s.activators.push_back(a);
    }
    for (int i = 0; i < 20; ++i)
        s.scripts.push_back({"script-" + std::to_string(i), "Script " + std::to_string(i), std::string(4000, 'x'), false});
    s.streaming.profiles.resize(3, s.streaming.profiles[0]);
    for (auto& profile : s.streaming.profiles)
        for (auto& d : profile.destinations)
            d.key = "live_0123456789_abcdefghijklmnop";
    for (auto& slot : s.outputs.slots)
        slot.srtSettings.passphrase = "srt passphrase";
    return s;
}

void BM_SettingsReadNormaliseWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    kvn::writeSettingsFile(path, fullSettings());
    for (auto _ : state) {
        kvn::AppSettings s;
        if (kvn::readSettingsFile(path, kDocuments, s) != kvn::SettingsRead::Loaded ||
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
    kvn::writeSettingsFile(path, fullSettings());
    for (auto _ : state) {
        kvn::AppSettings s;
        benchmark::DoNotOptimize(kvn::readSettingsFile(path, kDocuments, s));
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
