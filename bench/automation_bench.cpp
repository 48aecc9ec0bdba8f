// A macros import of 99,000 steps, whole and the GUI thread's part of it.
// The macros' costs with 100 macros of 100 steps: the recorder per observed
// call while it records (each recorded step saves the whole list into the
// settings), the same call while nothing records, and an idle refresh of
// the Macros window (every 100 ms while it is open). Floor: the refresh
// < 1 ms.
// The signal monitor's two periodic costs on the GUI thread: the analysis
// of one Output read-back (the 160x90 picture the compositor scales a 1080p
// Output down to) and one 250 ms evaluation that drains 12,000 frames of
// the master tap. Floor: each < 1 ms.
// One 20 ms tick of Audio Ducking with 16 rules over 32 inputs, their
// triggers loud so every reduction moves; one Auto Director tick with 16
// rows, half of them speaking. Aim: < 50 us each. Their windows' 50 ms
// refreshes with the same 16 rows and rules, levels moving: < 1 ms each.
#include "audio/audio_tap.h"
#include "model/beside_gui.h"
#include "model/store.h"
#include "model/input_state.h"
#include "production/automation/autodirector.h"
#include "production/automation/autodirector_window.h"
#include "production/automation/automation.h"
#include "production/automation/ducking.h"
#include "production/automation/ducking_window.h"
#include "production/automation/macro_window.h"
#include "production/automation/macros.h"
#include "production/automation/monitor.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QStandardPaths>
#include <nlohmann/json.hpp>
#include <optional>
#include <benchmark/benchmark.h>

namespace {

using namespace kvn::automation;

void fill(Macros& list)
{
    list.macros.clear();
    for (int m = 0; m < 100; ++m) {
        Macro macro;
        macro.id = "id-" + std::to_string(m);
        macro.name = "Macro " + std::to_string(m + 1);
        for (int s = 0; s < 100; ++s)
            macro.steps.push_back({.fn = "Cut", .input = "Camera 1", .delay = 250, .params = {{"Mix", "1"}}});
        list.macros.push_back(std::move(macro));
    }
    list.save();
}

void BM_RecorderPerCall(benchmark::State& state)
{
    kvn::Store store;
    Macros list({.store = &store, .execute = {}});
    fill(list);
    const bool recording = state.range(0) != 0;
    list.recording = recording;
    list.recordingId = list.macros.back().id;
    const kvn::FunctionCall call = kvn::makeFunctionCall("Fade", "Camera 1", "x");
    for (auto _ : state) {
        list.onFunctionCalled(call);
        if (recording && list.macros.back().steps.size() >= 200) {
            state.PauseTiming();
            list.macros.back().steps.resize(100);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecorderPerCall)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// An import of 99 macros of 1,000 steps (the 4.6 MB file): 0, read and
// added on one thread, as the GUI thread did it all once; 1, the GUI
// thread's part now, the import read beforehand on the web server's
// request thread or a reader (ids, names, the share's check, the stored
// forms moved in). Aim: the GUI part under a tick (20 ms).
void BM_MacrosImport(benchmark::State& state)
{
    kvn::Store store;
    Macros list({.store = &store, .execute = {}});
    list.load();
    kvn::Json document = {{"macros", kvn::Json::array()}};
    for (int m = 0; m < 99; ++m) {
        kvn::Json steps = kvn::Json::array();
        for (int s = 0; s < 1000; ++s)
            steps.push_back({{"fn", "Cut"}, {"input", std::to_string(1 + s % 9)}, {"value", ""}, {"delay", 40}});
        document["macros"].push_back({{"name", "Import " + std::to_string(m)}, {"steps", std::move(steps)}});
    }
    const bool guiPartOnly = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<MacroImport> read;
        if (guiPartOnly)
            read = readMacroImport(document);
        state.ResumeTiming();
        const int added = read ? list.addImport(std::move(*read), true, {}) : importMacros(list, document, true);
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        kvn::waitForReaders();  // what the import let go, freed beside
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MacrosImport)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_IdleWindowRefresh(benchmark::State& state)
{
    fill(Macros::instance());
    openMacroWindow();
    refreshMacroWindowNow();
    for (auto _ : state)
        refreshMacroWindowNow();
}
BENCHMARK(BM_IdleWindowRefresh)->Unit(benchmark::kMicrosecond);

// A monitor on its own store whose clock moves 250 ms per call, so every
// analysis and evaluation does its whole work.
struct BenchMonitor {
    kvn::Store store;
    double clock = 1000.0;
    std::vector<std::uint8_t> picture;
    std::shared_ptr<kvn::AudioTap> tap;
    std::unique_ptr<Monitor> monitor;

    BenchMonitor()
    {
        setNowMsSource([this] { return clock; });
        picture.resize(160 * 90 * 4);
        for (std::size_t i = 0; i < picture.size(); ++i)
            picture[i] = std::uint8_t(i * 7 % 251);
        MonitorProbe probe;
        probe.meterPeak = [] { return 0.5; };
        probe.outputFps = [] { return 50.0; };
        probe.pollPicture = [this](std::vector<std::uint8_t>& pixels) {
            pixels = picture;
            picture[changedByte()] ^= 0x55;  // the next frame differs a little
            return true;
        };
        probe.addTap = [this] { return tap = std::make_shared<kvn::AudioTap>("Master", 2); };
        probe.removeTap = [this](const std::shared_ptr<kvn::AudioTap>&) { tap.reset(); };
        probe.run = [](const kvn::FunctionCall&, std::string*) { return true; };
        probe.playSound = [](const QString&) {};
        monitor = std::make_unique<Monitor>(store, probe);
        monitor->load();
        monitor->setActive(true);
    }
    ~BenchMonitor() { setNowMsSource({}); }
    std::size_t changedByte() const { return std::size_t(clock) % picture.size(); }
};

void BM_AnalyseFrame(benchmark::State& state)
{
    BenchMonitor bench;
    bench.monitor->analyseFrame();  // a previous picture to compare with
    for (auto _ : state) {
        bench.clock += 250;
        bench.monitor->analyseFrame();
    }
    if (bench.monitor->change() < 0)
        state.SkipWithError("no picture was compared");
}
BENCHMARK(BM_AnalyseFrame)->Unit(benchmark::kMicrosecond);

void BM_EvaluateTapFrames(benchmark::State& state)
{
    BenchMonitor bench;
    if (!bench.tap) {
        state.SkipWithError("the monitor holds no master tap");
        return;
    }
    const std::vector<float> block(12000 * 2, 0.25f);
    for (auto _ : state) {
        state.PauseTiming();
        bench.tap->ring.write(block.data(), 12000);
        bench.clock += 250;
        state.ResumeTiming();
        bench.monitor->evaluate();
    }
}
BENCHMARK(BM_EvaluateTapFrames)->Unit(benchmark::kMicrosecond);

void BM_DuckingTick16Rules(benchmark::State& state)
{
    kvn::Store store;
    double clock = 1000.0;
    setNowMsSource([&clock] { return clock; });
    kvn::automation::DuckProbe probe;
    probe.inputLevel = [](const std::string& key) { return key[0] == 'm' ? 0.5 : 0.0; };
    probe.setDuck = [](const std::string&, float) {};
    kvn::automation::Ducker ducker(store, probe);
    for (int r = 0; r < 16; ++r) {
        kvn::automation::DuckRule rule;
        rule.id = "rule-" + std::to_string(r);
        rule.triggers = {"mic-" + std::to_string(r)};
        rule.targets = {"music-" + std::to_string(r), "music-" + std::to_string((r + 1) % 16)};
        rule.attack = 5000;  // still ramping for 250 ticks
        ducker.rules.push_back(std::move(rule));
    }
    ducker.active = true;
    int ticks = 0;
    for (auto _ : state) {
        clock += 20;
        ducker.tick();
        if (++ticks == 200) {
            state.PauseTiming();
            for (auto& [id, runtime] : ducker.runtime)
                runtime.reduction = 0.0;
            ticks = 0;
            state.ResumeTiming();
        }
    }
    setNowMsSource({});
}
BENCHMARK(BM_DuckingTick16Rules)->Unit(benchmark::kMicrosecond);

// A director with 16 rows over 33 inputs, half of the mics loud, on.
struct BenchDirector {
    kvn::Store store;
    double clock = 1000.0;
    double loud = 0.1;
    std::unique_ptr<AutoDirector> director;

    BenchDirector()
    {
        setNowMsSource([this] { return clock; });
        store.state.inputs.clear();
        for (int i = 0; i < 33; ++i) {
            store.state.inputs.emplace_back();
            store.state.inputs.back().key = "input-" + std::to_string(i);
            store.state.inputs.back().number = i + 1;
        }
        AdProbe probe;
        probe.inputLevel = [this](const std::string& key) { return key.back() % 2 ? loud : 0.0; };
        probe.cut = [this](const std::string& key) { store.state.active = key; };
        probe.transitionRunning = [] { return false; };
        director = std::make_unique<AutoDirector>(store, probe);
        for (int r = 0; r < 16; ++r)
            director->config.rows.push_back(
                {.mic = "input-" + std::to_string(r), .camera = "input-" + std::to_string(16 + r), .priority = r % 3});
        director->config.wide = "input-32";
        director->config.wideOnMultiple = false;  // a speaker is chosen among the eight
        director->config.active = true;
        director->resetRun();
    }
    ~BenchDirector() { setNowMsSource({}); }
};

void BM_AutoDirectorTick16Rows(benchmark::State& state)
{
    BenchDirector bench;
    for (auto _ : state) {
        bench.clock += 20;
        bench.director->tick();
    }
}
BENCHMARK(BM_AutoDirectorTick16Rows)->Unit(benchmark::kMicrosecond);

void BM_AdWindowRefresh16Rows(benchmark::State& state)
{
    BenchDirector bench;
    auto* window = new kvn::Window(QStringLiteral("Auto Director"), 1000, 560, nullptr, true);
    auto* controls = new AdWindow(window, *bench.director);
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.loud = ++ticks % 2 ? 0.1 : 0.05;  // every bar and level text moves
        for (int i = 0; i < 3; ++i) {
            bench.clock += 20;
            bench.director->tick();
        }
        state.ResumeTiming();
        controls->refreshStatus();
    }
    delete window;
}
BENCHMARK(BM_AdWindowRefresh16Rows)->Unit(benchmark::kMicrosecond);

void BM_DuckWindowRefresh16Rules(benchmark::State& state)
{
    kvn::Store store;
    double clock = 1000.0;
    double loud = 0.5;
    setNowMsSource([&clock] { return clock; });
    DuckProbe probe;
    probe.inputLevel = [&loud](const std::string& key) { return key[0] == 'm' ? loud : 0.0; };
    probe.setDuck = [](const std::string&, float) {};
    Ducker ducker(store, probe);
    for (int r = 0; r < 16; ++r) {
        DuckRule rule;
        rule.id = "rule-" + std::to_string(r);
        rule.triggers = {"mic-" + std::to_string(r)};
        rule.targets = {"music-" + std::to_string(r)};
        rule.attack = 5000;
        ducker.rules.push_back(std::move(rule));
    }
    ducker.active = true;
    auto* window = new kvn::Window(QStringLiteral("Audio Ducking"), 1000, 580, nullptr, true);
    auto* controls = new DuckWindow(window, ducker);
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loud = ++ticks % 2 ? 0.5 : 0.25;
        for (int i = 0; i < 3; ++i) {
            clock += 20;
            ducker.tick();
        }
        if (ticks % 200 == 0)
            for (auto& [id, runtime] : ducker.runtime)
                runtime.reduction = 0.0;
        state.ResumeTiming();
        controls->refresh();
    }
    delete window;
    setNowMsSource({});
}
BENCHMARK(BM_DuckWindowRefresh16Rules)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);  // the settings of the process store stay out of the user's folder
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
