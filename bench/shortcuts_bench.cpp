// The shortcut service's cost per key: triggerKey over a list of 1,000
// shortcuts of which one matches (its function a no-op), beside the 50 µs a
// key may take ("floor_ratio" is the measured time over 50 µs); and
// SendKeys of 100 keystrokes through XTest beside `xdotool type` of the
// same text, run in the same benchmark ("xdotool_ratio" is our time over
// xdotool's; both wait 4 ms a keystroke in the same way: xdotool with
// --delay 4). The serial tally lamps' update over 100 inputs, a tally
// change each time, written to a pseudo-terminal, beside its 0.2 ms. A
// controller moved 1,000 times a second against 500 MIDI shortcuts, from
// the MIDI thread's callback to the shortcut's run, as a share of the GUI
// thread beside 5 %; a refresh of 500 activators on two outputs beside
// 5 ms.
// Needs an X display:
//   xvfb-run -a build-bench/bench/bench_shortcuts
#include "engine/engine.h"
#include "model/control_settings.h"
#include "model/input_state.h"
#include "model/settings_sections.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "engine/tally.h"
#include "platform/key_injector.h"
#include "platform/midi_backend.h"
#include "remote/shortcuts/send_keys.h"
#include "remote/shortcuts/shortcuts.h"
#include "remote/tally/serial_tally.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace kvn {
namespace {

constexpr int kShortcuts = 1000;
constexpr double kTriggerFloorUs = 50;
const QString kTyped = QStringLiteral("the quick brown fox jumps over the lazy dog, 0123456789 ").repeated(2).left(100);

void BM_TriggerKeyOf1000Shortcuts(benchmark::State& state)
{
    static const bool registered =
        registerFunctions("Bench", {{.name = "BenchNoop", .runCall = [](const FunctionCall&) {}}});
    (void)registered;
    Store store;
    Engine engine(store);
    store.patchSettings([](AppSettings& settings) {
        for (int n = 0; n < kShortcuts; ++n) {
            Shortcut s;
            s.key = "F" + std::to_string(1 + n % 24);
            s.modifiers = n % 3 ? std::vector<std::string>{"Ctrl"} : std::vector<std::string>{"Shift", "Alt"};
            s.fn = "BenchNoop";
            settings.shortcuts.push_back(s);
        }
        settings.shortcuts[500].key = "Q";
        settings.shortcuts[500].modifiers = {};
    });
    Shortcuts shortcuts;
    shortcuts.init(engine);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(shortcuts.triggerKey("Q", {}));
    const double us = double(clock.nsecsElapsed()) / 1000.0 / double(state.iterations());
    state.counters["floor_ratio"] = us / kTriggerFloorUs;
}
BENCHMARK(BM_TriggerKeyOf1000Shortcuts)->Unit(benchmark::kMicrosecond);

// One round of ours, then one of xdotool's, per iteration.
void BM_SendKeys100AgainstXdotool(benchmark::State& state)
{
    std::unique_ptr<KeyInjector> injector = openXTestInjector(nullptr);
    if (!injector || QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0) {
        state.SkipWithError("needs an X display and xdotool");
        return;
    }
    const std::vector<Keystroke> keystrokes = parseSendKeys(kTyped);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (const Keystroke& k : keystrokes) {
            sendKeystroke(k, *injector);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        ours += double(clock.nsecsElapsed());
        clock.restart();
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                       QStringLiteral("4"), kTyped});
        theirs += double(clock.nsecsElapsed());
    }
    injector->restoreKeymap();
    state.counters["ours_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["xdotool_ms"] = theirs / 1e6 / double(state.iterations());
    state.counters["xdotool_ratio"] = ours / theirs;
}
BENCHMARK(BM_SendKeys100AgainstXdotool)->Unit(benchmark::kMillisecond)->Iterations(5);

// 500 controller shortcuts, five on the moved controller; its fader-scaled
// run is a no-op function.
void BM_ControllerAgainst500Shortcuts(benchmark::State& state)
{
    static const bool registered =
        registerFunctions("Bench", {{.name = "BenchFader", .runCall = [](const FunctionCall&) {}}});
    (void)registered;
    Store store;
    Engine engine(store);
    store.patchSettings([](AppSettings& settings) {
        for (int n = 0; n < 500; ++n) {
            Shortcut s;
            s.key = "MIDIControlChange";
            s.fn = "BenchFader";
            s.midi = MidiTrigger{n % 16, n % 100, "ControlChange"};
            settings.shortcuts.push_back(s);
        }
    });
    auto* midi = new FakeMidiBackend;
    midi->plug({"faders"});
    Shortcuts shortcuts;
    shortcuts.setMidiBackend(std::unique_ptr<MidiBackend>(midi));
    shortcuts.setGamepadBackend(nullptr);
    shortcuts.init(engine);
    std::uint8_t value = 0;
    QElapsedTimer clock;
    qint64 spent = 0;
    for (auto _ : state) {
        value = std::uint8_t((value + 1) & 0x7F);
        clock.start();
        midi->inject("faders", {0xB0, 7, value});  // shortcuts 7, 107, 207 … on channel 0 or 1
        QCoreApplication::processEvents();
        spent += clock.nsecsElapsed();
    }
    const double perEventS = double(spent) / 1e9 / double(state.iterations());
    state.counters["gui_share_at_1000_per_s"] = perEventS * 1000.0;
    state.counters["floor_ratio"] = perEventS * 1000.0 / 0.05;
}
BENCHMARK(BM_ControllerAgainst500Shortcuts)->Unit(benchmark::kMicrosecond);

// 500 activators over 50 inputs on the engine's published state.
void BM_Refresh500Activators(benchmark::State& state)
{
    Store store;
    Engine engine(store);
    store.patch(
        [](ProductionState& show) {
            show.inputs.clear();
            for (int n = 1; n <= 50; ++n) {
                InputState input;
                input.key = "input-" + std::to_string(n);
                input.number = n;
                show.inputs.push_back(input);
            }
        },
        true);
    store.patchSettings([](AppSettings& settings) {
        for (int n = 0; n < 500; ++n) {
            Activator a;
            a.event = n % 2 ? "Input" : "InputPreview";
            a.input = std::to_string(n % 50 + 1);
            a.noteFrom = n % 128;
            settings.activators.push_back(a);
        }
    });
    engine.tally().computeTally();
    engine.tally().publishActs();
    auto* midi = new FakeMidiBackend;
    midi->plug({"pads"});
    midi->plug({"lights"});
    Shortcuts shortcuts;
    shortcuts.setMidiBackend(std::unique_ptr<MidiBackend>(midi));
    shortcuts.setGamepadBackend(nullptr);
    shortcuts.init(engine);
    const std::size_t before = midi->sent().size();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        shortcuts.refreshActivators();
    const double ms = double(clock.nsecsElapsed()) / 1e6 / double(state.iterations());
    state.counters["messages_per_refresh"] = double(midi->sent().size() - before) / double(state.iterations());
    state.counters["floor_ratio"] = ms / 5.0;
}
BENCHMARK(BM_Refresh500Activators)->Unit(benchmark::kMillisecond);

// 100 inputs on one board, the ten default tally numbers in turn; each
// update puts the next input on programme, which changes four pins.
void BM_SerialTallyUpdateOf100Inputs(benchmark::State& state)
{
    constexpr double kFloorUs = 200;
    const int board = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (board < 0 || grantpt(board) != 0 || unlockpt(board) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::string port = ptsname(board);
    std::vector<InputState> inputs(100);
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        inputs[n].key = "input-" + std::to_string(n);
        inputs[n].comPort = port;
        inputs[n].tallyNumber = int(n % 10) + 1;
    }
    std::vector<ArduinoTally> table;
    for (int n = 1; n <= 10; ++n)
        table.push_back({n, 2 * n, 2 * n + 1});
    std::set<std::string> programme, preview;
    qint64 now = 1'000'000;
    SerialTally lamps([&] { return wantedTallyPins(inputs, table, programme, preview); }, [&] { return now; });
    lamps.update(false);
    now += SerialTally::kGraceMs;
    std::size_t next = 0;
    char drain[4096];
    QElapsedTimer clock;
    qint64 spent = 0;
    for (auto _ : state) {
        programme = {inputs[next].key};
        preview = {inputs[(next + 1) % inputs.size()].key};
        next = (next + 1) % inputs.size();
        clock.start();
        lamps.update(false);
        QCoreApplication::processEvents();  // the port's write
        spent += clock.nsecsElapsed();
        while (read(board, drain, sizeof drain) > 0) {
        }
    }
    close(board);
    state.counters["floor_ratio"] = double(spent) / 1000.0 / double(state.iterations()) / kFloorUs;
}
BENCHMARK(BM_SerialTallyUpdateOf100Inputs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvn
